// The narrowing helpers live with the rectangle type, below every subsystem that computes
// coordinates; the canvas includes them from here.
#pragma once

#include "shell/ui/numeric.h"
