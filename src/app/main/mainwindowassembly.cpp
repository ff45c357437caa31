/*
 * Builds the tool bar strips, tool windows and outline of the main window, and carries out its
 * requests to show them or to change the document and the configuration. The widgets are kept in
 * the MainWindow passed to each call, so the create calls must come before the bind and show calls
 * that use those pointers. Most trees are tied by bindTree to the current document or
 * configuration root and to a rebuild call the main window keeps. Edits come back through the
 * change callback given there, which may commit and repaint.
 */
#include "app/main/mainwindowassembly.h"

#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "canvas/view/canvasframe.h"
#include "compute/editors/shapeeditor.h"
#include "compute/editors/sympyeditor.h"
#include "canvas/view/cursorutil.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/singledocutil.h"
#include "editing/hyperlink.h"
#include "panels/hostwindows.h"
#include "windows/dialogs/aboutdialog.h"
#include "tools/library/iconselector.h"
#include "tools/outline/classifytreeeditor.h"
#include "tools/update/upgradewin.h"

#include <QApplication>
#include <QDesktopWidget>

using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;

namespace {

using com::vorlen::doc::NewDocumentElement;
using com::vorlen::ui::NdeuiWindow;

// What every strip on a tool bar gets: remembered place, fixed height, the width its tree took.
void settleToolBarPanel(CustomWidget *panel)
{
    panel->rememberedX = 0;
    panel->rememberedY = 50;
    panel->firstShow = false;
    panel->setAutoFillBackground(false);
    panel->move(0, 0);
    panel->setFixedHeight(30);
    // Freezes the width the panel has at this moment, so the tree must be built first; bindPanels
    // calls bindTree before this for each strip.
    panel->setFixedWidth(panel->width());
}

// A tool window of the main window, hidden until asked for.
void settleToolWindow(CustomWidget *window, MainWindow *w, const QString &title)
{
    window->closeOnEscape = true;
    window->setParent(w);
    window->setWindowTitle(title);
    // Comes after setParent, because Qt drops the window type when a widget gets a parent; in the
    // other order the window would end up embedded in the main window.
    setToolWindowFlags(window);
    window->rememberedX = 0;
    window->rememberedY = 50;
    window->firstShow = false;
}

// The edits of one notification of the viewer or the strip are one undo step.
void commitDocumentAndRepaint(MainWindow *w)
{
    SingleDocUtil::instance()->commit();
    updateCanvas(w);
}

void commitConfigAndRepaint(MainWindow *w)
{
    // Any setting may have changed, so the properties tool bar is brought in line again before the
    // canvas is repainted.
    ConfigUtil::instance()->commit();
    w->applyPropsToolBarSetting();
    updateCanvas(w);
}

// Binds the host's tree to `root` and builds it; the window's rebuild call for `target` does the
// same again. The root is asked anew each time, since a new document replaces the old root; once
// an elements provider has taken over, it decides what the tree edits.
void bindTree(MainWindow *w, RebuildTarget target, NdeuiHost *host, std::function<NewDocumentElement *()> root,
              std::function<void()> changed)
{
    NdeuiWindow *tree = host->ndeuiWindow();
    tree->changeCallback = std::move(changed);
    // Captures by value, since the main window keeps this closure after bindTree returns. The tree
    // must stay alive for as long as the rebuild call can be made.
    auto rebuild = [tree, root] {
        if (!tree->elementsProvider)
            tree->binding = root();
        tree->rebuild();
    };
    w->setRebuildCall(target, rebuild);
    // The first build happens here and not on a later request, so a caller can use the resulting
    // size straight away.
    rebuild();
}

NewDocumentElement *configRoot() { return ConfigUtil::currentConfig(); }
NewDocumentElement *documentRoot() { return SingleDocUtil::currentDocument(); }

} // namespace

// Made on the first call and kept until exit. The program's main hands it to MainWindow::setParts
// before it constructs the window.
MainWindowAssembly *MainWindowAssembly::instance()
{
    static MainWindowAssembly assembly;
    return &assembly;
}

void MainWindowAssembly::createOutline(MainWindow *w)
{
    ClassifyTreeEditor *editor = new ClassifyTreeEditor(w);
    w->m_classifyTreeEditor = editor;
    editor->rebuildOutline();
    // The call holds the editor itself, not the window's member, so putting another editor into
    // the member would also need a new rebuild call.
    w->setRebuildCall(RebuildTarget::Outline, [editor] { editor->rebuildOutline(); });
}

// Has to run before checkUpdateAtStart and showUpgrade, which use the window without a null check.
void MainWindowAssembly::createUpgradeWin(MainWindow *w) { w->m_upgradeWin = new UpgradeWin(w); }

void MainWindowAssembly::createPanels(MainWindow *w)
{
    w->m_configToolPanel = new ConfigToolPanel;
    // A Qt widget without a cursor of its own shows its parent's, so each strip sets the arrow
    // explicitly.
    w->m_configToolPanel->setCursor(Qt::ArrowCursor);
    w->m_toolBar->addWidget(w->m_configToolPanel);
    w->m_configPropPanel = new ConfigPropPanel;
    w->m_configPropPanel->setCursor(Qt::ArrowCursor);
    w->m_toolBar->addWidget(w->m_configPropPanel);
    w->m_propertiesToolPanel = new PropertiesToolPanel;
    w->m_propertiesToolPanel->setCursor(Qt::ArrowCursor);
    w->m_propsToolBar->addWidget(w->m_propertiesToolPanel);
}

void MainWindowAssembly::bindPanels(MainWindow *w)
{
    // The drawing pen's edits are saved like every setting change; nothing else follows them.
    bindTree(w, RebuildTarget::ConfigToolPanel, w->m_configToolPanel, &configRoot, [] {});
    settleToolBarPanel(w->m_configToolPanel);
    // A nullptr makes an empty std::function, unlike the do-nothing lambda above: code that tests
    // the callback before calling it sees a difference.
    bindTree(w, RebuildTarget::ConfigPropPanel, w->m_configPropPanel, &configRoot, nullptr);
    settleToolBarPanel(w->m_configPropPanel);
    PropertiesToolPanel *strip = w->m_propertiesToolPanel;
    bindTree(w, RebuildTarget::PropertiesToolPanel, strip, &documentRoot, [w] { commitDocumentAndRepaint(w); });
    settleToolBarPanel(strip);
    // The strip shows what is selected: it takes the width of every new build, also of one the
    // throttle held back and took up later.
    NdeuiWindow *stripTree = strip->ndeuiWindow();
    // Connected after the first build, whose width settleToolBarPanel has already fixed. With the
    // strip as context object, Qt drops the connection when the strip is destroyed.
    QObject::connect(stripTree, &NdeuiWindow::rebuilt, strip,
                     [strip, stripTree] { strip->setFixedWidth(stripTree->totalWidth); });
}

void MainWindowAssembly::createToolWindows(MainWindow *w)
{
    w->m_propertiesWindow = new PropertiesWindow;
    settleToolWindow(w->m_propertiesWindow, w, QStringLiteral("属性查看器"));
    bindTree(w, RebuildTarget::PropertiesWindow, w->m_propertiesWindow, &documentRoot,
             [w] { commitDocumentAndRepaint(w); });

    w->m_configWindow = new ConfigWindow;
    settleToolWindow(w->m_configWindow, w, QStringLiteral("高级设置"));
    bindTree(w, RebuildTarget::ConfigWindow, w->m_configWindow, &configRoot, [w] { commitConfigAndRepaint(w); });

    // This window does not go through bindTree: a provider supplies its elements, a pick goes to
    // the main window's onLayerSelected, and refreshes come through rebuildLayerSelect instead of
    // a registered rebuild call.
    auto *layers = new LayerSelectWindow;
    w->m_layerSelectWindow = layers;
    settleToolWindow(layers, w, QStringLiteral("连线类别选择"));
    NdeuiWindow *tree = layers->ndeuiWindow();
    tree->setSelectCallback([w](NewDocumentElement *layer) { w->onLayerSelected(layer); });
    tree->setElementsProvider(&com::vorlen::pinwell::ui::basic::currentDocumentOnly);
    // Centred on the desktop at the size of its first build.
    const QRect desktop = QApplication::desktop()->geometry();
    // Replaces the 0 and 50 stored by settleToolWindow. A desktop 1920 wide and a window 300 wide
    // give 960 - 150 = 810.
    layers->rememberedX = desktop.width() / 2 - layers->width() / 2;
    layers->rememberedY = desktop.height() / 2 - layers->height() / 2;
}

void MainWindowAssembly::checkUpdateAtStart(MainWindow *w)
{
    if (ConfigUtil::currentConfig()->options()->checkUpdate())
        w->m_upgradeWin->checkVersion();
}

void MainWindowAssembly::showAbout(MainWindow *)
{
    AboutDialog *about = new AboutDialog(nullptr);
    // Blocks in the dialog's own event loop until it closes. The dialog has no parent to free it,
    // hence the delete afterwards.
    about->exec();
    delete about;
}

void MainWindowAssembly::showLayerSelect(MainWindow *w)
{
    CustomWidget::showAt(w->m_layerSelectWindow);
    w->m_layerSelectWindow->activateWindow();
}

void MainWindowAssembly::showPropertiesWindow(MainWindow *w, bool activate)
{
    CustomWidget::showAt(w->m_propertiesWindow);
    // With activate false the window is shown but focus is not requested here.
    if (activate)
        w->m_propertiesWindow->activateWindow();
}

void MainWindowAssembly::showConfigWindow(MainWindow *w)
{
    CustomWidget::showAt(w->m_configWindow);
    w->m_configWindow->activateWindow();
}

void MainWindowAssembly::rebuildLayerSelect(MainWindow *w)
{
    // Does nothing while the window pointer is null.
    if (w->m_layerSelectWindow)
        w->m_layerSelectWindow->ndeuiWindow()->rebuild();
}

void MainWindowAssembly::closeLayerSelect(MainWindow *w)
{
    if (w->m_layerSelectWindow)
        w->m_layerSelectWindow->close();
}

void MainWindowAssembly::showOutline(MainWindow *w)
{
    CustomWidget::showAt(w->m_classifyTreeEditor);
    w->m_classifyTreeEditor->activateWindow();
}

void MainWindowAssembly::showCalculator(MainWindow *)
{
    // This window comes from its own singleton, so no create call in this class has to precede it;
    // the shape library works the same way.
    com::vorlen::pinwell::ui::crud::SympyEditorUtil::instance()->showWindow(true);
}

void MainWindowAssembly::showShapeLibrary(MainWindow *)
{
    com::vorlen::pinwell::ui::crud::SvgIconUtil::instance()->showWindow(true);
}

void MainWindowAssembly::showUpgrade(MainWindow *w)
{
    CustomWidget::showAt(w->m_upgradeWin);
    w->m_upgradeWin->activateWindow();
}

void MainWindowAssembly::editHyperlink(MainWindow *w) { com::vorlen::pinwell::ui::basic::editSelectionHyperlink(w); }

void MainWindowAssembly::selectBackgroundShapes(MainWindow *w)
{
    // Drops the old selection first, so that it does not mix with the shapes picked below.
    com::vorlen::utils::deselectAll();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (ZOrderRef *entry : doc->zOrderRefList()->list()) {
        GraphicElement *e = entry->geRef();
        // The order of the tests matters: the cast is reached only for a non-null element whose
        // type code is that of a shape reference.
        if (!e || e->typeCode() != TypeShapeRef || !static_cast<ShapeRef *>(e)->asBackground())
            continue;
        // Selection is recorded twice, in the document's list and as a flag on the element, and
        // both have to change together.
        doc->modifyAppendToSelectedRefList(e);
        e->modifySelected(true);
    }
    updateCanvas(w);
}

void MainWindowAssembly::onLayerSelected(MainWindow *w, com::vorlen::doc::NewDocumentElement *element)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    auto *layer = dynamic_cast<Layer *>(element);
    // Null or an element that is not a Layer gives -1, which is then stored like any other index,
    // in the document and in the selected elements.
    const int index = layer ? doc->layerList()->indexOf(layer) : -1;
    doc->props()->modifySelectedLayer(index);
    // The index is written to the link or node behind each selected reference, not to the
    // reference itself; a reference with nothing behind it is skipped.
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        const int type = e->typeCode();
        if (type == TypeLinkRef) {
            if (Link *link = static_cast<LinkRef *>(e)->link())
                link->modifyLayer(index);
        } else if (isKindOf(type, TypeGeNode)) {
            if (PdeNode *node = com::vorlen::utils::elementOfRef(static_cast<GeNode *>(e)))
                node->modifyLayer(index);
        }
    }
    // One commit after the loop covers the current layer and all the elements changed above, so
    // they form a single undo step.
    SingleDocUtil::instance()->commit();
    // Without a layer there is no color to show, and the button is left as it was.
    if (layer)
        w->setLinkColorButton(QString(), layer->color());
    updateCanvas(w);
}

QString MainWindowAssembly::schemaName() { return SingleDocUtil::currentDocument()->props()->schemaName(); }

void MainWindowAssembly::checkMathLibraries(MainWindow *)
{
    com::vorlen::pinwell::ui::crud::ShapeUtil::instance()->editor()->checkMathLibraries();
}

void MainWindowAssembly::checkTorchLibraries(MainWindow *)
{
    com::vorlen::pinwell::ui::crud::ShapeUtil::instance()->editor()->checkTorchLibraries();
}

// A save under way counts: quitting during it asks, and "保存" finishes it.
bool MainWindowAssembly::documentModified() { return com::vorlen::pinwell::ui::documentUnsaved(); }

// Changes the setting only; the cursor is updated by the separate applyToolCursor.
void MainWindowAssembly::setCurrentTool(int tool) { ConfigUtil::currentConfig()->props()->modifyCurrentTool(tool); }

void MainWindowAssembly::applyToolCursor(MainWindow *) { com::vorlen::ui::CursorUtil::instance()->setToolCursor(); }

// Only raises a flag on the main paint context. No repaint is requested here.
void MainWindowAssembly::requestFullRedraw() { com::vorlen::pinwell::ui::basic::paintMainCtx()->documentDirty = true; }

// Read from the current configuration on each call, so there is no copy to keep in step.
bool MainWindowAssembly::showPropsToolBar() { return ConfigUtil::currentConfig()->props()->showPropsToolBar(); }
