// libFuzzer target: any text as the text of a markup note (and of a plain note), measured and
// painted.
#include "fuzzinput.h"
#include "markupcheck.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    markupcheck::check(fuzzinput::bytes(data, size));
    return 0;
}
