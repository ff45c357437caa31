// The windows that host the property panels: the property viewer, the advanced settings, the
// link-category chooser and the three strips on the main window's tool bars. For now each is an
// empty window of its kind; the property rows they show come with the panel framework.
#pragma once

#include "shell/ui/customwidget.h"

class PropertiesWindow : public CustomWidget {
    Q_OBJECT
public:
    PropertiesWindow();
};

class ConfigWindow : public CustomWidget {
    Q_OBJECT
public:
    ConfigWindow();
};

class LayerSelectWindow : public CustomWidget {
    Q_OBJECT
public:
    LayerSelectWindow();
};

// The strips on the tool bars: 30 pixels high.
class PropertiesToolPanel : public CustomWidget {
    Q_OBJECT
public:
    PropertiesToolPanel();
};

class ConfigToolPanel : public CustomWidget {
    Q_OBJECT
public:
    ConfigToolPanel();
};

class ConfigPropPanel : public CustomWidget {
    Q_OBJECT
public:
    ConfigPropPanel();
};
