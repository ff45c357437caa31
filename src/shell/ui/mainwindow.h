// The application window. It is itself the canvas: its Qt events become hook events, and the
// document is painted on it below its two tool bars.
#pragma once

#include "shell/ui/imecaret.h"

#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <functional>

class QComboBox;
class QMenuBar;
class QPushButton;
class QStatusBar;
class CustomToolBar;
class MainWindow;
// The windows of the property panels and of the auxiliary tools; their subsystems build them.
class PropertiesWindow;
class ConfigWindow;
class PropertiesToolPanel;
class ConfigToolPanel;
class ConfigPropPanel;
class LayerSelectWindow;
class ClassifyTreeEditor;
class UpgradeWin;

namespace com { namespace vorlen { namespace doc {
class NewDocumentElement;
}}} // namespace com::vorlen::doc

// The windows that show the configuration's and the document's properties, and the outline.
// They belong to subsystems above the shell, which attach a rebuild call for each when they
// build it; until then a rebuild reaches nothing.
enum class RebuildTarget {
    ConfigWindow,        // advanced settings
    ConfigToolPanel,     // drawing pen
    ConfigPropPanel,     // configuration tool bar
    PropertiesToolPanel, // element tool bar
    PropertiesWindow,    // property viewer
    Outline,             // the outline tree
};

// The form record: the three widgets every main window has.
struct Ui_MainWindow {
    QWidget *centralWidget = nullptr;
    QMenuBar *menuBar = nullptr;
    QStatusBar *statusBar = nullptr;
    void setupUi(QMainWindow *w);
};

// What the window needs of the subsystems above the shell: their tool windows and panels, the
// configuration, the document and the cursor. The program installs its assembly before it builds
// the window; the base does nothing, which leaves the bare canvas with its tool bars.
class MainWindowParts {
public:
    virtual ~MainWindowParts();

    // Construction steps, each called at its place in the window's constructor.
    virtual void createOutline(MainWindow *w);
    virtual void createUpgradeWin(MainWindow *w);
    // Appends the two configuration panels to the first tool bar and the property panel to the
    // second.
    virtual void createPanels(MainWindow *w);
    virtual void bindPanels(MainWindow *w);
    virtual void createToolWindows(MainWindow *w);
    // Runs the update check when the configuration asks for it.
    virtual void checkUpdateAtStart(MainWindow *w);

    // What the buttons of the strip open.
    virtual void showAbout(MainWindow *w);
    // The link-category chooser ("连线类别选择") at its place, given the focus.
    virtual void showLayerSelect(MainWindow *w);
    virtual void showShapeLibrary(MainWindow *w);
    virtual void showOutline(MainWindow *w);
    virtual void showCalculator(MainWindow *w);
    virtual void editHyperlink(MainWindow *w);
    virtual void selectBackgroundShapes(MainWindow *w);
    virtual void onLayerSelected(MainWindow *w, com::vorlen::doc::NewDocumentElement *layer);
    virtual QString schemaName();
    // The help menu's "软件升级": shows the update window at its place and activates it.
    virtual void showUpgrade(MainWindow *w);
    // The link-category chooser ("连线类别选择") built again from the document, and closed.
    virtual void rebuildLayerSelect(MainWindow *w);
    virtual void closeLayerSelect(MainWindow *w);

    // The windows the menus and keys open: the property viewer ("属性查看器") at its place, given
    // the focus when `activate`; the advanced settings ("高级设置"), shown and given the focus.
    virtual void showPropertiesWindow(MainWindow *w, bool activate);
    virtual void showConfigWindow(MainWindow *w);

    // The settings menu's Python package checks ("Python 计算库检测", "Python 机器学习库检测"):
    // matplotlib, sympy and scipy, or torch, torchvision and torchaudio, installed through pip on
    // request.
    virtual void checkMathLibraries(MainWindow *w);
    virtual void checkTorchLibraries(MainWindow *w);

    // The configuration's unsaved-document flag.
    virtual bool documentModified();
    // Records the drawing tool (0 to 5) in the configuration.
    virtual void setCurrentTool(int tool);
    virtual void applyToolCursor(MainWindow *w);
    virtual bool showPropsToolBar();
    // Has the canvas painter render the whole document again on the next paint.
    virtual void requestFullRedraw();
};

class MainWindow : public QMainWindow {
    Q_OBJECT
    friend class MainWindowAssembly;

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Installed once, before the first window is built; the window does not own it.
    static void setParts(MainWindowParts *parts);
    static MainWindowParts *parts();

    virtual PropertiesToolPanel *propertiesToolPanel() { return m_propertiesToolPanel; }
    virtual ConfigToolPanel *configToolPanel() { return m_configToolPanel; }
    virtual ConfigPropPanel *configPropPanel() { return m_configPropPanel; }
    virtual PropertiesWindow *propertiesWindow() { return m_propertiesWindow; }
    virtual ConfigWindow *configWindow() { return m_configWindow; }
    virtual ClassifyTreeEditor *classifyTreeEditor() { return m_classifyTreeEditor; }
    virtual UpgradeWin *upgradeWin() { return m_upgradeWin; }
    virtual LayerSelectWindow *layerSelectWindow() { return m_layerSelectWindow; }
    // Called by the in-place editor whenever its caret moves, in window coordinates.
    virtual void setImeCaretPos(int x, int y);

    QMenuBar *mainMenuBar() const { return m_toolMenuBar; }
    CustomToolBar *toolBar() const { return m_toolBar; }
    CustomToolBar *propsToolBar() const { return m_propsToolBar; }
    QComboBox *toolCombo() const { return m_toolCombo; }
    QPushButton *linkColorButton() const { return m_linkColorButton; }
    QPushButton *schemaButton() const { return m_schemaButton; }
    QPoint imeCaretPos() const { return m_imeCaret.point(); }

    // Offset of the canvas below the tool bars.
    int toolBarsHeight() const;
    // Whether the user sees the canvas at this window point: below the tool bars, and no other
    // window (another program's, kept on top, or one of ours) lies over it there.
    bool canvasShowsAt(const QPoint &pos) const;
    void setCaptureMode(bool on);
    // Shows the colour on the link-colour button; the text has no effect.
    virtual void setLinkColorButton(const QString &text, QColor *colour);
    QColor linkColorButtonColour() const;
    // Shows the current document's style-scheme name on the (never shown) scheme button.
    void updateSchemaButton();
    void editHyperlink();
    void selectBackgroundShapes();
    void onLayerSelected(com::vorlen::doc::NewDocumentElement *layer);
    void setRebuildCall(RebuildTarget target, std::function<void()> call);
    // Rebuilds the window from what it is bound to.
    void rebuild(RebuildTarget target);
    // Shows or hides the second tool bar as the configuration says.
    void applyPropsToolBarSetting();

public slots:
    void currentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

public:
    // The cursor rectangle is a 5 x 5 square at the caret; other queries go to the base.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    QWidget *buildButtonStrip();
    // A menu shortcut pressed while one of the window's widgets has the keyboard (the tool list, a
    // field of a tool bar) is the window's, unless that widget claims the chord for itself; true
    // when the window took it.
    bool takeShortcut(QObject *receiver, QKeyEvent *event);

    PropertiesWindow *m_propertiesWindow = nullptr;
    ConfigWindow *m_configWindow = nullptr;
    PropertiesToolPanel *m_propertiesToolPanel = nullptr;
    ConfigToolPanel *m_configToolPanel = nullptr;
    ConfigPropPanel *m_configPropPanel = nullptr;
    LayerSelectWindow *m_layerSelectWindow = nullptr;
    ClassifyTreeEditor *m_classifyTreeEditor = nullptr;
    UpgradeWin *m_upgradeWin = nullptr;
    Ui_MainWindow *m_ui = nullptr;
    QMenuBar *m_toolMenuBar = nullptr;
    QPushButton *m_linkColorButton = nullptr;
    QPushButton *m_schemaButton = nullptr;
    CustomToolBar *m_toolBar = nullptr;
    CustomToolBar *m_propsToolBar = nullptr;
    QComboBox *m_toolCombo = nullptr;
    ImeCaret m_imeCaret;
    QMap<RebuildTarget, std::function<void()>> m_rebuildCalls;
};

// Have the whole canvas painted again (the drawing changed); without a window only the next
// paint renders everything.
void updateCanvas(QWidget *window);
void updateCanvasRect(QWidget *window, int x, int y, int width, int height);
