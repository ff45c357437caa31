// libFuzzer target: any bytes as a "*.draft" file; a document that loads is painted at three
// views, its notes measured, and painted again.
#include <cstdio>
#include <cstdlib>

#include "fuzzinput.h"
#include "paintcheck.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::startGuiApplication(argc, argv);
    return fuzzinput::workDir().isEmpty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool loaded = false;
    const QString fault = paintcheck::check(fuzzinput::bytes(data, size), fuzzinput::workDir(), &loaded);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "document painter: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
