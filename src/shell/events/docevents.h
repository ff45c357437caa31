// Application start, document-level notices and the start of a canvas function.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell {

// The start of the application: fired once by main after the application object exists and
// before the main window is built.
PW_EVENT(AppStart);
// A loader refused a file of the wrong version; nobody listens.
PW_FIRE_ONLY_EVENT(OnVersionError, QString);

namespace doc {

// The name of the canvas function that starts ("move", "resize", "new-note", ...).
PW_EVENT(OnFunctionStart, MainWindow *, QString);
PW_EVENT_NO_ADD(OnSingleDocChanged, SingleDocDocumentElement *);

} // namespace doc
}}} // namespace com::vorlen::pinwell
