/*
 * Builds the formula window, keeps its mode buttons in step with the configured formula mode and
 * hands its text to the renderers. A click on a mode button stores the mode; the constructor and
 * setText read it back, while renderSvg looks only at the buttons. Drags and drops are passed on
 * as events together with the main window, so the window decides nothing about them itself.
 * ShapeUtil holds the window through a guarded pointer, and instance() has to come before
 * showWindow, because it is what makes the window.
 */
#include "compute/editors/shapeeditor.h"

#include "compute/editors/editorwindow.h"
#include "compute/python/formulasvg.h"
#include "compute/python/latexrequest.h"
#include "compute/python/packagechecks.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/events/crudevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "windows/output/logwindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using com::vorlen::pinwell::config::ConfigProps;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::config::ShapeMLMode;
namespace formula = com::vorlen::pinwell::ui::formula;
namespace crud = com::vorlen::pinwell::ui::crud;

namespace {

// Asked for on each use rather than kept, so every reader follows whichever configuration is
// current.
ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }

// The import block the first five templates begin with, indented as it is stored.
const char *const importBlock = R"(
        import sys
        import csv
        from sympy import *
        import numpy as np
        import scipy
        import matplotlib.pyplot as __plt
        import ox.fig2svg

)";

// A template stored as its indented lines (blank first and last lines included) and handed out
// through dedent, with CR LF line ends.
std::function<QString()> storedTemplate(const char *imports, const char *body)
{
    // The lambda keeps only the two pointers, which stay valid because the callers pass string
    // constants. The text is put together each time the producer runs, and the four spaces added
    // at the end form the blank last line.
    return [imports, body] { return dedent(QString::fromUtf8(imports) + QString::fromUtf8(body) + QStringLiteral("    ")); };
}

// evalf() turns the product into a floating-point number, so the script prints 10000.0000000000,
// at SymPy's default of 15 digits.
const char *const computeNumber = R"(        print(parse_expr('100 * 100').evalf())

)";

// Without evalf() the product stays an exact integer and prints as 10000.
const char *const computeSymbol = R"(        print(parse_expr('100 * 100'))

)";

// Each quoted text parses as a single symbol, whose printed form is the text itself. As the
// sample's own words say, the first line shows in the log and the one between showon and showoff
// in the shape.
const char *const showText = R"(        print(parse_expr('显示在日志中'))
        print('showon')
        print('显示在图形图元中')
        print('showoff')

)";

// Each equation is stored as an expression that has to be zero, so x+y - 10 stands for x+y = 10.
// The exact answer is x = 15/2 and y = 5/2.
const char *const solveSymbolic = R"(        x = Symbol('x')
        y = Symbol('y')
        __eq0 = x+y - 10
        __eq1 = x-y - 5
        __r = solve([ __eq0, __eq1 ], [ x, y ])
        print(__r)

)";

// The same two equations as in solveSymbolic, but nsolve searches numerically from the start point
// (0, 0), which needs one value per unknown. It reaches x = 7.5 and y = 2.5.
const char *const solveNumeric = R"(        x = Symbol('x')
        y = Symbol('y')
        __eq0 = x+y - 10
        __eq1 = x-y - 5
        __r = nsolve([ __eq0, __eq1 ], [ x, y ], (0, 0))
        print(__r)

)";

// The order of the two star imports matters: NumPy comes after SymPy, so names that both define,
// such as sin, cos, sqrt and pi, are NumPy's here and work on plain numbers and arrays. With
// importBlock they are SymPy's.
const char *const plotImports = R"(
        import sys
        import csv
        from sympy import *
        from numpy import *
        import scipy
        import matplotlib.pyplot as plt
        import ox.fig2svg

)";

// The state order x, y, z, theta has to agree in three places: the start values [-5, 0, 10, 0],
// the list __fun returns and the rows of __r.y. At the start y = 0, z = 10 and theta = 0, so the
// rate of theta is 1*10*sqrt(1/100)/8 = 0.125, y changes by 8*cos(pi)*0.125 = -1 and z by 0. The
// points in t have to stay within the span (0, 65), or solve_ivp refuses them.
const char *const initialValuePlot = R"(        __fromdata = linspace(0, 65, 10000)
        __t = []
        for __i in range(0, int(len(__fromdata) / 1)):
            __t.append(__fromdata[__i * 1 + 0])
        t = array(__t)
        R = 10
        r = 8
        v = 1
        def __fun(__t, __y):
            t = __t
            x = __y[0]
            y = __y[1]
            z = __y[2]
            theta = __y[3]
            __d_theta__d_t__1 = v*z*sqrt(1/(y**2*cos(theta)**2+z**2))/r
            __d_x__d_t__1 = -r*sin(pi+theta)*__d_theta__d_t__1
            __d_y__d_t__1 = r*cos(pi+theta)*__d_theta__d_t__1
            __d_z__d_t__1 = -y/z*__d_y__d_t__1
            return [__d_x__d_t__1, __d_y__d_t__1, __d_z__d_t__1, __d_theta__d_t__1]
        __r = scipy.integrate.solve_ivp(__fun, (0, 65), [-5, 0, 10, 0], method='Radau', t_eval=t)
        x = __r.y[0]
        y = __r.y[1]
        z = __r.y[2]
        theta = __r.y[3]
        fig = plt.figure()
        ax = plt.axes(projection='3d')
        plt.scatter(10, 10, 20, 'g')
        ax.scatter3D(10, 10, 5, s=20, c='r')
        plt.plot(x, y, 'r')
        ax.plot3D(x, y, z, 'r')
        plt.ioff()
        plt.show()
        ox.fig2svg.save(fig)

)";

// The object name is more than a label: connectSlotsByName uses it to find the slot, so rbLaTeX
// leads to on_rbLaTeX_clicked.
QRadioButton *fixedRadioButton(QWidget *parent, const char *name)
{
    auto *b = new QRadioButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// Null until the first ShapeUtil::instance(), which fills it; the object is then kept, while its
// window may be replaced.
crud::ShapeUtil *shapeUtilSingleton = nullptr;

} // namespace

void Ui_ShapeEditor::setupUi(QWidget *w)
{
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("ShapeEditor"));
    w->resize(806, 433);
    verticalLayoutWidget = new QWidget(w);
    verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    // Only a starting geometry: the constructor puts this widget into a layout of the window,
    // which sets its place and size from then on.
    verticalLayoutWidget->setGeometry(QRect(10, 10, 781, 401));
    verticalLayout = new QVBoxLayout(verticalLayoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rbLaTeX = fixedRadioButton(verticalLayoutWidget, "rbLaTeX");
    // A starting choice, which the constructor replaces with the one that fits the configured
    // mode.
    rbLaTeX->setChecked(true);
    horizontalLayout->addWidget(rbLaTeX);
    rbSymPyEx = fixedRadioButton(verticalLayoutWidget, "rbSymPyEx");
    horizontalLayout->addWidget(rbSymPyEx);
    rbPython = fixedRadioButton(verticalLayoutWidget, "rbPython");
    horizontalLayout->addWidget(rbPython);
    pbPython = new QPushButton(verticalLayoutWidget);
    pbPython->setObjectName(QStringLiteral("pbPython"));
    pbPython->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    horizontalLayout->addWidget(pbPython);
    tbTemp = new QToolButton(verticalLayoutWidget);
    tbTemp->setObjectName(QStringLiteral("tbTemp"));
    tbTemp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tbTemp->setPopupMode(QToolButton::InstantPopup);
    horizontalLayout->addWidget(tbTemp);
    label = new QLabel(verticalLayoutWidget);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    verticalLayout->addLayout(horizontalLayout);
    plainTextEdit = new QPlainTextEdit(verticalLayoutWidget);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    QFont font;
    font.setFamily(QStringLiteral("Courier New"));
    font.setPointSize(12);
    plainTextEdit->setFont(font);
    plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text field has to refuse drops, so that a drag over it reaches the window behind it,
    // whose handlers pass it on.
    plainTextEdit->setAcceptDrops(false);
    verticalLayout->addWidget(plainTextEdit);
    retranslateUi(w);
    // Has to follow the naming of the widgets, since it joins signals to slots by object name.
    // Without it, clicks on the mode buttons and on pbPython would do nothing.
    QMetaObject::connectSlotsByName(w);
}

void Ui_ShapeEditor::retranslateUi(QWidget *w)
{
    w->setWindowTitle(QStringLiteral("公式编辑"));
    rbLaTeX->setText(QStringLiteral("LaTeX公式"));
    rbSymPyEx->setText(QStringLiteral("SymPy扩展"));
    rbPython->setText(QStringLiteral("Python"));
    pbPython->setText(QStringLiteral("执行"));
    tbTemp->setText(QStringLiteral("模    板"));
}

ShapeEditor::ShapeEditor(QWidget *parent) : CustomWidget(parent), ui(new Ui_ShapeEditor)
{
    ui->setupUi(this);
    // The form's content fills the window and follows its size, at the form's 10-pixel margin.
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(10, 10, 10, 10);
    windowLayout->addWidget(ui->verticalLayoutWidget);
    // Measured after setupUi has set the caption; earlier, the width would be that of an empty
    // button.
    ui->tbTemp->setFixedWidth(ui->tbTemp->sizeHint().width());
    ui->plainTextEdit->setAcceptDrops(false);
    setAcceptDrops(true);
    // First shown over the canvas, beside the selected shapes it writes into.
    placeOnFirstShow = true;
    // Unites the screen rectangles of the selected formula shapes. It captures nothing and reads
    // the selection when called, and it gives an empty rectangle when no such shape has bounds.
    workedOn = [] {
        using namespace ::com::vorlen::pinwell::doc;
        QRect shapes;
        for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
            // static_cast checks nothing, so the type code has to be tested first; null entries
            // and other kinds of element are skipped.
            if (!e || e->typeCode() != TypeShapeRef)
                continue;
            if (const com::vorlen::graphic::Rect *b = static_cast<ShapeRef *>(e)->bound())
                shapes |= documentRectOnScreen(QRect(b->left, b->top, b->width, b->height));
        }
        return shapes;
    };

    // The group lets only one of the three be checked at a time, which is why renderSvg can test
    // for Python first and take the rest as LaTeX or notation.
    m_buttons = new QButtonGroup(this);
    m_buttons->addButton(ui->rbLaTeX);
    m_buttons->addButton(ui->rbSymPyEx);
    m_buttons->addButton(ui->rbPython);
    const int mode = configProps()->shapeMLMode();
    // showConfiguredMode leaves the buttons alone for a number outside LATEX to PYTHON, which
    // would keep LaTeX checked from setupUi, so such a number shows as Python instead. The stored
    // number is not changed by this.
    if (mode < int(ShapeMLMode::LATEX) || mode > int(ShapeMLMode::PYTHON))
        ui->rbPython->setChecked(true);
    else
        showConfiguredMode();

    // The button's one entry "Python" opens the templates; a chosen one replaces the text.
    auto *python = new QAction(QStringLiteral("Python"), this);
    auto *templates = new QMenu(QStringLiteral("Python"), this);
    python->setMenu(templates);
    ui->tbTemp->addAction(python);
    fillPythonTemplates([this, templates](const QString &caption, const std::function<QString()> &text) {
        QAction *entry = templates->addAction(caption);
        // The connection holds its own copy of the producer, as the reference ends with this call.
        // The script is made only when the entry is chosen.
        connect(entry, &QAction::triggered, this, [this, text] { setText(text()); });
    });
}

// Frees only the struct of pointers; the widgets are children of the window and are destroyed with
// it.
ShapeEditor::~ShapeEditor() { delete ui; }

// Body and import block belong together: the last script calls plt and linspace and needs NumPy's
// sin and cos, so it takes plotImports, while the first five take importBlock, where parse_expr,
// Symbol and solve come from SymPy.
void ShapeEditor::fillPythonTemplates(const TemplateAdder &add)
{
    add(QStringLiteral("计算数值"), storedTemplate(importBlock, computeNumber));
    add(QStringLiteral("计算符号"), storedTemplate(importBlock, computeSymbol));
    add(QStringLiteral("图形文本显示"), storedTemplate(importBlock, showText));
    add(QStringLiteral("求形式解"), storedTemplate(importBlock, solveSymbolic));
    add(QStringLiteral("求数值解"), storedTemplate(importBlock, solveNumeric));
    add(QStringLiteral("初值问题及画图例子"), storedTemplate(plotImports, initialValuePlot));
}

QString ShapeEditor::text() const { return ui->plainTextEdit->toPlainText(); }

void ShapeEditor::setText(const QString &text)
{
    // Inserting over a full selection keeps the undo history, which setPlainText would clear.
    QTextCursor cursor = ui->plainTextEdit->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    // textCursor() gave a copy, so the editor's own cursor moves only when the copy is set back;
    // it then stands behind the new text.
    ui->plainTextEdit->setTextCursor(cursor);
    // The button comes from the configuration, so a caller that loads a text of another mode has
    // to store that mode before calling setText.
    showConfiguredMode();
}

void ShapeEditor::showConfiguredMode()
{
    switch (ShapeMLMode(configProps()->shapeMLMode())) {
    case ShapeMLMode::LATEX:
        ui->rbLaTeX->setChecked(true);
        break;
    // Two modes share this button. Checking it from code leaves a stored SYMPY as it is; a user's
    // click stores SYMPY_EX.
    case ShapeMLMode::SYMPY:
    case ShapeMLMode::SYMPY_EX:
        ui->rbSymPyEx->setChecked(true);
        break;
    case ShapeMLMode::PYTHON:
        ui->rbPython->setChecked(true);
        break;
    }
}

QString ShapeEditor::renderSvg(const QString &text)
{
    if (ui->rbPython->isChecked())
        return formula::renderPythonSvg(text);
    // The second argument asks for the conversion from formula notation: true sends a**b through
    // it, false takes the text as LaTeX already.
    return formula::renderLatexSvg(text, ui->rbSymPyEx->isChecked());
}

QString ShapeEditor::latexToSvgRequest(const QString &latex) { return formula::latexToSvgRequest(latex); }

bool ShapeEditor::httpRequest(const QString &url, bool post, const QString &body, QString *error, QString *result)
{
    return formula::httpRequest(url, post, body, error, result);
}

void ShapeEditor::checkMathLibraries() { formula::checkMathLibraries(); }

void ShapeEditor::checkTorchLibraries() { formula::checkTorchLibraries(); }

QPlainTextEdit *ShapeEditor::textEdit() const { return ui->plainTextEdit; }
QRadioButton *ShapeEditor::laTeXButton() const { return ui->rbLaTeX; }
QRadioButton *ShapeEditor::symPyExButton() const { return ui->rbSymPyEx; }
QRadioButton *ShapeEditor::pythonButton() const { return ui->rbPython; }
QPushButton *ShapeEditor::runButton() const { return ui->pbPython; }
QToolButton *ShapeEditor::templateButton() const { return ui->tbTemp; }

// clicked comes from a user's click and not from setChecked, so showConfiguredMode can move the
// buttons without writing back to the configuration.
void ShapeEditor::on_rbLaTeX_clicked() { configProps()->modifyShapeMLMode(int(ShapeMLMode::LATEX)); }

void ShapeEditor::on_rbSymPy_clicked() { configProps()->modifyShapeMLMode(int(ShapeMLMode::SYMPY)); }

void ShapeEditor::on_rbSymPyEx_clicked() { configProps()->modifyShapeMLMode(int(ShapeMLMode::SYMPY_EX)); }

void ShapeEditor::on_rbPython_clicked() { configProps()->modifyShapeMLMode(int(ShapeMLMode::PYTHON)); }

void ShapeEditor::on_pbPython_clicked()
{
    // The output window is visible first, so that everything the run reports is shown.
    showLogWindow();
    // The returned SVG is dropped, since this run is for its output only and changes no shape. The
    // checked mode button decides how the text is run, so the button works for formulas as well as
    // for scripts.
    renderSvg(text());
    LogWindow *log = LogWindow::instance();
    log->activateWindow();
    log->raise();
}

void ShapeEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // The event belongs to Qt and lives only for this call, so a handler must not keep the
    // pointer. It stays unaccepted unless a handler accepts it.
    com::vorlen::pinwell::ui::crud::OnShapeEditorDragEnterEvent::fire(mainWindow(), event);
}

void ShapeEditor::dropEvent(QDropEvent *event)
{
    com::vorlen::pinwell::ui::crud::OnShapeEditorDropEvent::fire(mainWindow(), event);
}

void ShapeEditor::changeEvent(QEvent *event)
{
    // Qt also sends a change event when the active window changes, which makes this the place to
    // dim; for other changes the same opacity is simply set again.
    crud::fadeWhileInactive(this);
    CustomWidget::changeEvent(event);
}

void ShapeEditor::resizeEvent(QResizeEvent *event) { CustomWidget::resizeEvent(event); }

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

ShapeUtil::ShapeUtil() = default;

ShapeUtil *ShapeUtil::instance()
{
    if (!shapeUtilSingleton)
        shapeUtilSingleton = new ShapeUtil();
    // The window goes with the main window that holds it; a later window gets a new one.
    ownedToolWindow(shapeUtilSingleton->m_editor);
    return shapeUtilSingleton;
}

// Relies on instance() having been called just before, which makes sure that m_editor points to a
// living window.
void ShapeUtil::showWindow(bool visible) { showToolWindow(m_editor, visible); }

}}}}} // namespace com::vorlen::pinwell::ui::crud
