// The update window ("软件更新"). For now the window with its title and size and a version check
// that has no service to ask: it returns at once and reports nothing, so start-up never waits.
#pragma once

#include "shell/ui/customwidget.h"

class UpgradeWin : public CustomWidget {
    Q_OBJECT
public:
    explicit UpgradeWin(QWidget *parent);
    // Asks the update service for the newest build. Without a service there is no answer, and no
    // answer means no information: nothing is shown.
    void checkVersion();
};
