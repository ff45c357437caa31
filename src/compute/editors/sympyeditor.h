// The calculator "扩展Sympy计算器": ten tabs ("甲" … "癸") of formula notation. "化   简" and the
// other algorithms run every expression of the current tab through SymPy and show the results in
// the output window; "组态计算" and the other formula operations are started by firing
// OnSympyExec; "面板操作" inserts samples, Greek letters and statements at the cursor and shows the
// current text converted to NumPy, LaTeX or SVG. Canvas elements dragged onto the window are
// handled by the SympyEditorState module.
//
// One window per process, owned by SympyEditorUtil and made on first use; closing it only hides
// it, and the tab texts stay (they are never saved).
#pragma once

#include "shell/ui/customwidget.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

struct Ui_SympyEditor {
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QToolButton *toolButton = nullptr;
    QToolButton *tbExec = nullptr;
    QToolButton *tbGeneral = nullptr;
    QCheckBox *cbIncPanel = nullptr;
    QLabel *label = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *tb[10] = {};
    QVBoxLayout *vl[10] = {};
    QPlainTextEdit *pte[10] = {};
    void setupUi(QWidget *w);
    void retranslateUi(QWidget *w);
};

class SympyEditor : public CustomWidget {
    Q_OBJECT
public:
    // Key and caption of an algorithm or a formula operation.
    using Entry = QPair<QString, QString>;

    explicit SympyEditor(QWidget *parent = nullptr);
    ~SympyEditor() override;

    // "simplify", "expand", "evalf", "factor", in drop-down order.
    static QVector<Entry> algorithms();
    // "compute", "solve", "nsolve", "replace", in drop-down order.
    static QVector<Entry> functions();

    // The text of the current tab.
    QString currentText() const;
    // Inserts the text at the cursor of the current tab.
    void insertText(const QString &text);
    // "包含面板": read by the formula operations only.
    bool isPanelIncluded() const;

    // Runs the algorithm on every expression of the current tab, each in a Python run of its
    // own, and shows the rebuilt text in the output window; the text shown. An unknown key only
    // says "请下拉选择算法".
    QString runAlgorithm(const QString &key);
    // Fires OnSympyExec with a formula operation's key; an unknown key only says "请下拉选择功能".
    void runFunction(const QString &key);

    // The catalogue's adders, bound to a submenu: an entry that inserts what the producer gives,
    // and one that shows the converted current text in the output window.
    void addInsertAction(QMenu *menu, const QString &caption, const std::function<QString()> &producer);
    void addConvertAction(QMenu *menu, const QString &caption, const std::function<QString(QString)> &converter);

    // The runner and the renderers, as the window offers them; none reads the window.
    static QString runPython(const QString &script);
    static QString formulaToSvg(const QString &notation);
    static QString formulaToSvgRequest(const QString &notation);
    static bool httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result);

    int algorithmIndex() const { return m_algorithmIndex; }
    int functionIndex() const { return m_functionIndex; }
    const Ui_SympyEditor *form() const { return ui; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Translucent while another window is active.
    void changeEvent(QEvent *event) override;

private:
    QPlainTextEdit *currentEditor() const;
    // The drop-down of an algorithm or operation button; index follows the chosen entry.
    void fillDropDown(QToolButton *button, const QVector<Entry> &entries, int *index,
                      const std::function<void(const QString &)> &run);
    // A submenu of "面板操作".
    QMenu *addPanelMenu(const QString &title);

    Ui_SympyEditor *ui;
    int m_algorithmIndex = 0;
    int m_functionIndex = 0;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

// The owner of the one calculator window.
class SympyEditorUtil : public QObject {
    Q_OBJECT
public:
    // Made on the first call, with its window: a hidden tool window of the main window.
    static SympyEditorUtil *instance();

    // Shows the window at its remembered place and activates it; false hides it.
    virtual void showWindow(bool visible);
    SympyEditor *editor() const { return m_editor; }

private:
    SympyEditorUtil();
    QPointer<SympyEditor> m_editor;
};

}}}}} // namespace com::vorlen::pinwell::ui::crud
