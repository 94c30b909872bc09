# pyrello_add_folder(<target>): adds every .cpp/.h of the calling folder (not its
# subfolders) to <target>. Each folder of src/ has its own CMakeLists.txt calling
# this, so adding a file never means editing a list shared with other areas.
function(pyrello_add_folder target)
  file(GLOB _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  target_sources(${target} PRIVATE ${_sources})
endfunction()

# pyrello_add_subfolders(): add_subdirectory for every subfolder holding a CMakeLists.txt.
function(pyrello_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY "${_child}" AND EXISTS "${_child}/CMakeLists.txt")
      add_subdirectory("${_child}")
    endif()
  endforeach()
endfunction()

# pyrello_add_tree(<target>): every .cpp/.h under the calling folder, subfolders
# included (a feature folder with its view_models/ and widgets/).
function(pyrello_add_tree target)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  target_sources(${target} PRIVATE ${_sources})
endfunction()

# pyrello_precompile(<target> <set>): compiles cmake/precompiled/<set>.h once
# for <target> and includes it first in each of its sources (when
# PYRELLO_PRECOMPILE_HEADERS is on). The Qt and test framework headers are
# most of every source's compile time.
function(pyrello_precompile target set)
  if(PYRELLO_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/precompiled/${set}.h")
  endif()
endfunction()
