// The windows that host the property trees: the property viewer, the advanced settings, the
// link-category chooser, the scheme chooser and the three strips on the main window's tool bars.
// Each owns its tree and is the tree's widget, so the tree's groups become its Qt children and a
// rebuild resizes it. A host is not built until it is bound: the main window (and, for the
// scheme chooser, the scheme module) binds each and installs its callbacks.
#pragma once

#include "panels/ndeuielement.h"
#include "shell/ui/customwidget.h"

class NdeuiHost : public CustomWidget {
    Q_OBJECT
public:
    // Destroys the tree (and with it every widget the tree made in this window).
    ~NdeuiHost() override;

    // Clears the tree's shown flag.
    virtual void hideTree();
    // Points the tree at this host and returns it.
    virtual com::vorlen::ui::NdeuiWindow *ndeuiWindow();

protected:
    // Takes over `tree`.
    explicit NdeuiHost(com::vorlen::ui::NdeuiWindow *tree);
    // Called once by the constructor; nothing to prepare here.
    virtual void prepareTree() {}

private:
    com::vorlen::ui::NdeuiWindow *m_tree;
};

// "属性查看器": the document's style, the selected elements, the relation layers.
class PropertiesWindow : public NdeuiHost {
    Q_OBJECT
public:
    PropertiesWindow();
};

// The second tool bar's strip: the same in one line.
class PropertiesToolPanel : public NdeuiHost {
    Q_OBJECT
public:
    PropertiesToolPanel();
};

// "高级设置".
class ConfigWindow : public NdeuiHost {
    Q_OBJECT
public:
    ConfigWindow();
};

// The drawing pen, on the first tool bar.
class ConfigToolPanel : public NdeuiHost {
    Q_OBJECT
public:
    ConfigToolPanel();
};

// The creation and text options, on the first tool bar.
class ConfigPropPanel : public NdeuiHost {
    Q_OBJECT
public:
    ConfigPropPanel();
};

// "连线类别选择": the document's relation layers; clicking one's colour chooses it.
class LayerSelectWindow : public NdeuiHost {
    Q_OBJECT
public:
    LayerSelectWindow();
};

// The document's style schemes; clicking one's name chooses it.
class SchemaSelectWindow : public NdeuiHost {
    Q_OBJECT
public:
    SchemaSelectWindow();
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The elements provider that yields the current document alone; a new list the caller deletes.
::com::vorlen::ui::NdeuiElements *currentDocumentOnly();

}}}}} // namespace com::vorlen::pinwell::ui::basic
