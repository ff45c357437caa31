// libFuzzer target: any text as the text of a markup note (and of a plain note), measured and
// painted.
#include "fuzzinput.h"
#include "markupcheck.h"

PW_GUI_FUZZ_TARGET(markupcheck::check)
