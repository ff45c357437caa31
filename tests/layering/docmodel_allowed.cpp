// Compiles: the document model may use its own framework and the shell below it.
#include "shell/flow/event.h"
#include "docmodel/framework/newdeutil.h"
