// libFuzzer target: any text in the formula notation, parsed and turned into its display and
// code texts.
#include <QCoreApplication>

#include "formulacheck.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    formulacheck::check(fuzzinput::bytes(data, size));
    return 0;
}
