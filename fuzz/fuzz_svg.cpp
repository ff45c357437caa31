// libFuzzer target: any text as the SVG of a shape: painted by the system's own painter, and
// filtered for the Qt renderer, whose result must name no file.
#include <cstdio>
#include <cstdlib>

#include "fuzzinput.h"
#include "svgcheck.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fault = svgcheck::check(fuzzinput::bytes(data, size));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "svg: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
