# pyrello_add_folder(<target>): adds every .cpp/.h of the calling folder (not its
# subfolders) to <target>. Each folder of src/ has its own CMakeLists.txt calling
# this, so adding a file never means editing a list shared with other areas.
function(pyrello_add_folder target)
  file(GLOB _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  target_sources(${target} PRIVATE ${_sources})
  _pyrello_unity_apart(${target} ${_sources})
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
  _pyrello_unity_apart(${target} ${_sources})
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

# pyrello_moc_without_precompiled(<target>): the moc sources that AUTOMOC
# gathers for <target> compile without its precompiled headers. For a target
# whose sources include their own moc files (the tests) the gathered file is
# most often empty, and loading the precompiled headers (two hundred
# megabytes for the tests) was all of its compile time.
function(pyrello_moc_without_precompiled target)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# pyrello_unity(<target> <batch size>): compiles <target>'s sources as batches
# of <batch size> files each (0: the whole target at once) when
# PYRELLO_UNITY_BUILD is on. Most of a source's compile time goes into the
# templates and inline functions of Qt, QCoro and the test framework that it
# instantiates and generates code for; a batch does that once for all of its
# files. A file whose names cannot share a batch with others' compiles on
# its own (SKIP_UNITY_BUILD_INCLUSION), see _pyrello_unity_apart.
function(pyrello_unity target batch_size)
  if(PYRELLO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
    # GCC takes each file of a batch for a header, and warns of a class in a
    # file's anonymous namespace inside another type (a coroutine's frame,
    # say), which in a header would differ between the sources including it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# A screen or widget names its texts through a file-wide alias
# (namespace t = texts::shopping;), and two such aliases to different texts
# cannot share a batch: those sources compile on their own.
function(_pyrello_unity_apart target)
  foreach(_source IN LISTS ARGN)
    if(_source MATCHES "\\.cpp$")
      file(STRINGS "${_source}" _alias REGEX "^namespace t = " LIMIT_COUNT 1)
      if(_alias)
        set_source_files_properties("${_source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()
