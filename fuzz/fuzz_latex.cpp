// libFuzzer target: any text as a LaTeX formula, parsed, laid out, painted and hit-tested.
#include "fuzzinput.h"
#include "latexcheck.h"

PW_GUI_FUZZ_TARGET(latexcheck::check)
