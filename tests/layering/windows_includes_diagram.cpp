// Must not compile: the output window and the dialogs know nothing of the diagram model.
#include "windows/output/logwindow.h"
#include "docmodel/diagram/diagram.h"
