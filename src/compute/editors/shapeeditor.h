// The shape formula editor "公式编辑": the source of a formula shape as LaTeX, as formula notation
// ("SymPy扩展") or as a Python script that prints the shape's content. The mode buttons show and
// set the configured formula mode; "执行" renders the text once and shows what it printed in the
// output window; "模    板" inserts ready-made Python scripts. Canvas elements dragged onto the
// window are handled by the ShapeEditState module (load a shape's text, or apply the text to
// the selected shapes with Ctrl).
//
// One editor per process, owned by ShapeUtil and made on first use; closing it only hides it.
#pragma once

#include "shell/ui/customwidget.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QButtonGroup;
class QDragEnterEvent;
class QDropEvent;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

struct Ui_ShapeEditor {
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QRadioButton *rbLaTeX = nullptr;
    QRadioButton *rbSymPyEx = nullptr;
    QRadioButton *rbPython = nullptr;
    QPushButton *pbPython = nullptr;
    QToolButton *tbTemp = nullptr;
    QLabel *label = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    void setupUi(QWidget *w);
    void retranslateUi(QWidget *w);
};

class ShapeEditor : public CustomWidget {
    Q_OBJECT
public:
    explicit ShapeEditor(QWidget *parent = nullptr);
    ~ShapeEditor() override;

    // The whole text of the editor.
    QString text() const;
    // Replaces the whole text as one undoable edit and checks the button of the configured mode.
    void setText(const QString &text);

    // Renders the text as the checked mode button says (not the configured mode): a Python
    // script through the shape output protocol, otherwise LaTeX, turned from formula notation
    // first when "SymPy扩展" is checked. The SVG, or the empty text on failure.
    QString renderSvg(const QString &text);
    // The web renderer's SVG of a LaTeX text; the empty text on failure.
    static QString latexToSvgRequest(const QString &latex);
    // The synchronous HTTP exchange the formula windows share.
    static bool httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result);

    // The package checks of the settings menu; they read nothing of the editor.
    void checkMathLibraries();
    void checkTorchLibraries();

    // The Python templates, in menu order: caption and the producer of its text.
    using TemplateAdder = std::function<void(const QString &caption, const std::function<QString()> &text)>;
    static void fillPythonTemplates(const TemplateAdder &add);

    QPlainTextEdit *textEdit() const;
    QRadioButton *laTeXButton() const;
    QRadioButton *symPyExButton() const;
    QRadioButton *pythonButton() const;
    QPushButton *runButton() const;
    QToolButton *templateButton() const;

    // Stores SYMPY. No button of the window sets that mode, so nothing calls it from the window.
    void on_rbSymPy_clicked();

private slots:
    void on_rbLaTeX_clicked();
    void on_rbSymPyEx_clicked();
    void on_rbPython_clicked();
    void on_pbPython_clicked();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Translucent while another window is active.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Checks the button that shows the configured mode; an unknown mode changes nothing.
    void showConfiguredMode();

    Ui_ShapeEditor *ui;
    QButtonGroup *m_buttons;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

// The owner of the one shape formula editor.
class ShapeUtil : public QObject {
    Q_OBJECT
public:
    // Made on the first call, with its editor: a hidden tool window of the main window.
    static ShapeUtil *instance();

    // Shows the editor at its remembered place and activates it; false hides it.
    virtual void showWindow(bool visible);
    ShapeEditor *editor() const { return m_editor; }

private:
    ShapeUtil();
    QPointer<ShapeEditor> m_editor;
};

}}}}} // namespace com::vorlen::pinwell::ui::crud
