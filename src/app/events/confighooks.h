// Hooks that the configuration and formula-operation files fire.
#pragma once

#include <QString>

#include "app/flow/event.h"

class MainWindow;
class QMenu;

namespace com { namespace vorlen { namespace pinwell {

// A loader met a file whose version pair it does not read; nobody listens.
PW_FIRE_ONLY_EVENT(OnVersionError, QString);

}}} // namespace com::vorlen::pinwell

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

// The recent-file submenu to fill, or null to refill the remembered one.
PW_EVENT(OnBuildRecentFileList, MainWindow *, QMenu *);

}}}}} // namespace com::vorlen::pinwell::ui::framework
