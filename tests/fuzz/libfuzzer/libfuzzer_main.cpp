// The libFuzzer driver of the one harness linked beside it.
#include "fuzz_target.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

FuzzHarness harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The coroutines' waits and the image plug-ins want an application object.
    static QCoreApplication application(*argc, *argv);
    if (fuzzHarnesses().size() != 1) {
        std::fprintf(stderr, "a fuzz target links exactly one harness, not %zu\n", fuzzHarnesses().size());
        std::abort();
    }
    harness = fuzzHarnesses().begin()->second;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy: Qt's own byte arrays always end in a zero byte, which the
    // parsers may rely on as any caller's bytes would give it.
    harness(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
