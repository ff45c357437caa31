// libFuzzer target: any text as a LaTeX formula, parsed, laid out, painted and hit-tested.
#include "fuzzinput.h"
#include "latexcheck.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    latexcheck::check(fuzzinput::bytes(data, size));
    return 0;
}
