// Compiles: the output window and the dialogs use the shell and the configuration, and the
// editing subsystem, which opens them, sees them.
#include "docmodel/config/configutil.h"
#include "shell/ui/customwidget.h"
#include "windows/dialogs/extradialog.h"
#include "windows/output/logwindow.h"
