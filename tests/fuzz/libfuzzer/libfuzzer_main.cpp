// The libFuzzer driver of one harness (PYRELLO_FUZZ_TARGET_NAME).
#include "fuzz_target.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

FuzzHarness harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The coroutines' waits and the image plug-ins want an application object.
    static QCoreApplication application(*argc, *argv);
    harness = fuzzHarnesses().at(PYRELLO_FUZZ_TARGET_NAME);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy: Qt's own byte arrays always end in a zero byte, which the
    // parsers may rely on as any caller's bytes would give it.
    harness(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
