// The two trees that edit the document's style and the selected elements': the property viewer
// (NdeuiPropertiesWindow: document style in two columns, the edited elements, the relation
// layers) and the property strip of the second tool bar (NdeuiPropertiesToolPanel: the same in
// one compact line). Both are handed the same elements: the selection, else the note in
// editing, else the document.
#pragma once

#include "panels/ndeuitables.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

const NdeuiTreeDesc &propertiesWindowTree();
const NdeuiTreeDesc &propertiesToolPanelTree();

class NdeuiPropertiesWindow : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiPropertiesWindow();
    ~NdeuiPropertiesWindow() override;
};

class NdeuiPropertiesToolPanel : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiPropertiesToolPanel();
    ~NdeuiPropertiesToolPanel() override;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
