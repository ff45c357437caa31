#include "app/main/mainwindowassembly.h"

#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "canvas/view/canvasframe.h"
#include "compute/editors/shapeeditor.h"
#include "canvas/view/cursorutil.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "tools/dialogs/aboutdialog.h"
#include "tools/outline/classifytreeeditor.h"
#include "tools/update/upgradewin.h"

#include <QApplication>
#include <QDesktopWidget>

using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;

namespace {

// What every panel on a tool bar gets: remembered place, fixed height, its present width.
void settleToolBarPanel(CustomWidget *panel)
{
    panel->rememberedX = 0;
    panel->rememberedY = 50;
    panel->firstShow = false;
    panel->setAutoFillBackground(false);
    panel->move(0, 0);
    panel->setFixedHeight(30);
    panel->setFixedWidth(panel->width());
}

// A tool window of the main window, hidden until asked for.
void settleToolWindow(CustomWidget *window, MainWindow *w, const QString &title)
{
    window->closeOnEscape = true;
    window->setParent(w);
    window->setWindowTitle(title);
    setToolWindowFlags(window);
    window->rememberedX = 0;
    window->rememberedY = 50;
    window->firstShow = false;
}

} // namespace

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
    w->setRebuildCall(RebuildTarget::Outline, [editor] { editor->rebuildOutline(); });
}

void MainWindowAssembly::createUpgradeWin(MainWindow *w) { w->m_upgradeWin = new UpgradeWin(w); }

void MainWindowAssembly::createPanels(MainWindow *w)
{
    w->m_configToolPanel = new ConfigToolPanel;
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
    settleToolBarPanel(w->m_configToolPanel);
    settleToolBarPanel(w->m_configPropPanel);
    settleToolBarPanel(w->m_propertiesToolPanel);
}

void MainWindowAssembly::createToolWindows(MainWindow *w)
{
    w->m_propertiesWindow = new PropertiesWindow;
    settleToolWindow(w->m_propertiesWindow, w, QStringLiteral("属性查看器"));
    w->m_configWindow = new ConfigWindow;
    settleToolWindow(w->m_configWindow, w, QStringLiteral("高级设置"));

    auto *layers = new LayerSelectWindow;
    w->m_layerSelectWindow = layers;
    layers->closeOnEscape = true;
    layers->setParent(w);
    layers->setWindowTitle(QStringLiteral("连线类别选择"));
    layers->setWindowFlags(w->windowFlags() | Qt::Tool);
    const QRect desktop = QApplication::desktop()->geometry();
    layers->rememberedX = desktop.width() / 2 - layers->width() / 2;
    layers->rememberedY = desktop.height() / 2 - layers->height() / 2;
    layers->firstShow = false;
}

void MainWindowAssembly::checkUpdateAtStart(MainWindow *w)
{
    if (ConfigUtil::currentConfig()->options()->checkUpdate())
        w->m_upgradeWin->checkVersion();
}

void MainWindowAssembly::showAbout(MainWindow *)
{
    AboutDialog *about = new AboutDialog(nullptr);
    about->exec();
    delete about;
}

void MainWindowAssembly::showLayerSelect(MainWindow *w)
{
    CustomWidget::showAt(w->m_layerSelectWindow);
    w->m_layerSelectWindow->activateWindow();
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

void MainWindowAssembly::showUpgrade(MainWindow *w)
{
    CustomWidget::showAt(w->m_upgradeWin);
    w->m_upgradeWin->activateWindow();
}

void MainWindowAssembly::selectBackgroundShapes(MainWindow *w)
{
    com::vorlen::utils::deselectAll();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (ZOrderRef *entry : doc->zOrderRefList()->list()) {
        GraphicElement *e = entry->geRef();
        if (!e || e->typeCode() != TypeShapeRef || !static_cast<ShapeRef *>(e)->asBackground())
            continue;
        doc->modifyAppendToSelectedRefList(e);
        e->modifySelected(true);
    }
    updateCanvas(w);
}

void MainWindowAssembly::onLayerSelected(MainWindow *w, com::vorlen::doc::NewDocumentElement *element)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    auto *layer = dynamic_cast<Layer *>(element);
    const int index = layer ? doc->layerList()->indexOf(layer) : -1;
    doc->props()->modifySelectedLayer(index);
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
    SingleDocUtil::instance()->commit();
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

bool MainWindowAssembly::documentModified() { return ConfigUtil::currentConfig()->props()->modified(); }

void MainWindowAssembly::setCurrentTool(int tool) { ConfigUtil::currentConfig()->props()->modifyCurrentTool(tool); }

void MainWindowAssembly::applyToolCursor(MainWindow *) { com::vorlen::ui::CursorUtil::instance()->setToolCursor(); }

void MainWindowAssembly::requestFullRedraw() { com::vorlen::pinwell::ui::basic::paintMainCtx()->documentDirty = true; }

bool MainWindowAssembly::showPropsToolBar() { return ConfigUtil::currentConfig()->props()->showPropsToolBar(); }
