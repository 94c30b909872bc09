// The recipe pictures: rcc's binary resource file, embedded as it is by the
// assembler and registered as the program starts, before main(), as rcc's
// generated sources register the other resources. The C++ form of this data
// (an array literal of some ten megabytes) took over a minute to compile.

#include <QResource>

// PYRELLO_PICTURES_RCC: the path of the .rcc file, set by src/CMakeLists.txt.
asm(".pushsection .rodata.pyrello_recipe_pictures, \"a\", @progbits\n"
    ".balign 16\n"
    ".globl pyrello_recipe_pictures\n"
    ".hidden pyrello_recipe_pictures\n"
    ".type pyrello_recipe_pictures, @object\n"
    "pyrello_recipe_pictures:\n"
    ".incbin \"" PYRELLO_PICTURES_RCC "\"\n"
    ".size pyrello_recipe_pictures, . - pyrello_recipe_pictures\n"
    ".popsection\n");

extern "C" __attribute__((visibility("hidden"))) const uchar pyrello_recipe_pictures[];

namespace {

struct RecipePictures
{
    RecipePictures() { QResource::registerResource(pyrello_recipe_pictures); }
    ~RecipePictures() { QResource::unregisterResource(pyrello_recipe_pictures); }
} recipePictures;

} // namespace
