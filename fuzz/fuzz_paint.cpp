// libFuzzer target: any bytes as a "*.draft" file; a document that loads is painted at three
// views, its notes measured, and painted again.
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
    if (!paintcheck::check(fuzzinput::bytes(data, size), fuzzinput::workDir()))
        std::abort();
    return 0;
}
