/*
 * Ties each host window to a tree of its own: a subclass only picks the tree, and NdeuiHost stores
 * it, makes itself the tree's widget and deletes it at the end.
 */
#include "panels/hostwindows.h"

#include "docmodel/diagram/singledocutil.h"
#include "panels/configpanels.h"
#include "panels/propertypanels.h"

using com::vorlen::ui::NdeuiWindow;
using namespace com::vorlen::pinwell::ui::basic;

NdeuiHost::NdeuiHost(NdeuiWindow *tree) : m_tree(tree)
{
    // Needed before any rebuild, which parents the groups to this widget and resizes it.
    m_tree->widget = this;
    prepareTree();
    hideTree();
}

// Runs before Qt deletes this window's children, so widgets the tree deletes are already gone from
// the child list.
NdeuiHost::~NdeuiHost() { delete m_tree; }

void NdeuiHost::hideTree() { m_tree->shown = false; }

NdeuiWindow *NdeuiHost::ndeuiWindow()
{
    m_tree->widget = this;
    return m_tree;
}

PropertiesWindow::PropertiesWindow() : NdeuiHost(new NdeuiPropertiesWindow) {}
PropertiesToolPanel::PropertiesToolPanel() : NdeuiHost(new NdeuiPropertiesToolPanel) {}
ConfigWindow::ConfigWindow() : NdeuiHost(new NdeuiConfigWindow) {}
ConfigToolPanel::ConfigToolPanel() : NdeuiHost(new NdeuiConfigToolPanel) {}
ConfigPropPanel::ConfigPropPanel() : NdeuiHost(new NdeuiConfigPropPanel) {}
LayerSelectWindow::LayerSelectWindow() : NdeuiHost(new NdeuiLayerSelectWindow) {}
SchemaSelectWindow::SchemaSelectWindow() : NdeuiHost(new NdeuiSchemaSelectWindow) {}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

::com::vorlen::ui::NdeuiElements *currentDocumentOnly()
{
    return new ::com::vorlen::ui::NdeuiElements{doc::SingleDocUtil::currentDocument()};
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
