// The trees that edit the program's settings and the two choosers. Three edit the configuration
// root ("config.json"): the advanced settings (NdeuiConfigWindow), the drawing pen
// (NdeuiConfigToolPanel) and the creation and text options (NdeuiConfigPropPanel), the two
// strips on the first tool bar. The choosers list the document's relation layers
// (NdeuiLayerSelectWindow) and style schemes (NdeuiSchemaSelectWindow); clicking a layer's
// colour or a scheme's name hands that element to the window's select callback and closes it.
#pragma once

#include "panels/ndeuitables.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

const NdeuiTreeDesc &configWindowTree();
const NdeuiTreeDesc &configToolPanelTree();
const NdeuiTreeDesc &configPropPanelTree();
const NdeuiTreeDesc &layerSelectWindowTree();
const NdeuiTreeDesc &schemaSelectWindowTree();

class NdeuiConfigWindow : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiConfigWindow();
    ~NdeuiConfigWindow() override;
};

class NdeuiConfigToolPanel : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiConfigToolPanel();
    ~NdeuiConfigToolPanel() override;
};

class NdeuiConfigPropPanel : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiConfigPropPanel();
    ~NdeuiConfigPropPanel() override;
};

class NdeuiLayerSelectWindow : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiLayerSelectWindow();
    ~NdeuiLayerSelectWindow() override;
};

class NdeuiSchemaSelectWindow : public NdeuiTableWindow {
    Q_OBJECT
public:
    NdeuiSchemaSelectWindow();
    ~NdeuiSchemaSelectWindow() override;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
