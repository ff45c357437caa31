/*
 * Builds the search form in code at fixed positions, gives other code its current input, and turns
 * button clicks into events. The constructor creates and names the widgets first, then lets Qt
 * bind the slots by those names, so the names are part of the wiring. The getters keep no copy:
 * they read the widgets at each call, which is how SearchNote notices that the settings have moved
 * on from its last search. Events carry the parent main window, so the dialog needs its parent set
 * before a button is used.
 */
#include "tools/search/searchwindow.h"

#include "shell/events/interactionevents.h"
#include "shell/ui/mainwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace com::vorlen::pinwell::ui::basic;

namespace {

// Creates one named child at a fixed rectangle, relative to its parent. The parent owns the
// widget, so callers keep a plain pointer. Text passed for a line edit or combo box is ignored.
template <class W>
W *place(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &text = QString())
{
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    // Resolved at compile time because the classes differ: QComboBox has no setText and QGroupBox
    // takes its caption through setTitle, so a plain if would not compile.
    if constexpr (!std::is_same<W, QLineEdit>::value && !std::is_same<W, QComboBox>::value) {
        if constexpr (std::is_same<W, QGroupBox>::value)
            widget->setTitle(text);
        else
            widget->setText(text);
    }
    return widget;
}

} // namespace

SearchDialogBase::SearchDialogBase(QWidget *parent) : CustomDialog(parent), ui(new SearchDialogForm)
{
    // The on_SearchDialogBase_ slots are matched against this name, so the two must change
    // together.
    setObjectName(QStringLiteral("SearchDialogBase"));
    resize(494, 303);
    setFocusPolicy(Qt::TabFocus);
    setWindowTitle(QStringLiteral("查找"));
    SearchDialogForm &f = *ui;
    f.label = place<QLabel>(this, "label", 20, 26, 41, 16, QStringLiteral("查找"));
    f.leFind = place<QLineEdit>(this, "leFind", 80, 20, 251, 31);
    f.leFind->setFocusPolicy(Qt::StrongFocus);
    f.label_2 = place<QLabel>(this, "label_2", 20, 66, 41, 16, QStringLiteral("替换"));
    f.leReplace = place<QLineEdit>(this, "leReplace", 80, 60, 251, 31);
    f.groupBox = place<QGroupBox>(this, "groupBox", 20, 110, 121, 111, QStringLiteral("替换范围"));
    // Both radio buttons share the group box as parent, which makes them mutually exclusive.
    f.rbGlobal = place<QRadioButton>(f.groupBox, "rbGlobal", 10, 30, 101, 19, QStringLiteral("全部"));
    f.rbGlobal->setChecked(true);
    f.radioButton = place<QRadioButton>(f.groupBox, "radioButton", 10, 70, 101, 19, QStringLiteral("选择部分"));
    f.groupBox_2 = place<QGroupBox>(this, "groupBox_2", 170, 110, 161, 111, QStringLiteral("查找选项"));
    f.cbIgnoreCase = place<QCheckBox>(f.groupBox_2, "cbIgnoreCase", 20, 30, 121, 19, QStringLiteral("忽略大小写"));
    f.cbbFindOption = place<QComboBox>(f.groupBox_2, "cbbFindOption", 20, 70, 121, 22);
    // The item order is the option code that findMatches switches on: picking the third item gives
    // index 2, which matches at the end of the text.
    f.cbbFindOption->addItems({QStringLiteral("包含"), QStringLiteral("开始于"), QStringLiteral("结束于"),
                               QStringLiteral("整词")});
    f.pbNext = place<QPushButton>(this, "pbNext", 370, 30, 93, 28, QStringLiteral("下一个"));
    f.pbPrev = place<QPushButton>(this, "pbPrev", 370, 70, 93, 28, QStringLiteral("前一个"));
    f.pbReplace = place<QPushButton>(this, "pbReplace", 370, 120, 93, 28, QStringLiteral("替换"));
    f.pbReplaceFind = place<QPushButton>(this, "pbReplaceFind", 370, 160, 93, 28, QStringLiteral("替换和查找"));
    f.pbReplaceAll = place<QPushButton>(this, "pbReplaceAll", 370, 200, 93, 28, QStringLiteral("全部替换"));
    f.pbSelectAll = place<QPushButton>(this, "pbSelectAll", 370, 250, 93, 28, QStringLiteral("全部选中"));
    QWidget *order[] = {f.leFind,        f.leReplace, f.rbGlobal,  f.radioButton,   f.cbIgnoreCase, f.cbbFindOption,
                        f.pbNext,        f.pbPrev,    f.pbReplace, f.pbReplaceFind, f.pbReplaceAll, f.pbSelectAll};
    // Links each widget to the one before it, so the loop starts at 1.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Has to follow the creation of the widgets, since it searches the existing children by object
    // name.
    QMetaObject::connectSlotsByName(this);
}

// Frees only the struct of pointers; the widgets go with their Qt parents.
SearchDialogBase::~SearchDialogBase() { delete ui; }

QString SearchDialogBase::findText() const { return ui->leFind->text(); }
QString SearchDialogBase::replaceText() const { return ui->leReplace->text(); }
int SearchDialogBase::findOption() const { return ui->cbbFindOption->currentIndex(); }
bool SearchDialogBase::ignoreCase() const { return ui->cbIgnoreCase->isChecked(); }
bool SearchDialogBase::selectionOnly() const { return !ui->rbGlobal->isChecked(); }
void SearchDialogBase::focusFindField() { setFocusProxy(ui->leFind); }

// Null while the window has no parent, as when searchWindow() has just made it; openSearchWindow
// sets the parent before showing it.
MainWindow *SearchDialogBase::owner() const { return qobject_cast<MainWindow *>(parentWidget()); }

void SearchDialogBase::on_pbNext_clicked() { OnFindNext::fire(owner()); }
void SearchDialogBase::on_pbPrev_clicked() { OnFindPrev::fire(owner()); }
void SearchDialogBase::on_pbReplace_clicked() { OnReplace::fire(owner()); }
void SearchDialogBase::on_pbReplaceFind_clicked() { OnFindAndReplace::fire(owner()); }
void SearchDialogBase::on_pbReplaceAll_clicked() { OnReplaceAll::fire(owner()); }
void SearchDialogBase::on_pbSelectAll_clicked() { OnSelectFoundAll::fire(owner()); }
void SearchDialogBase::on_SearchDialogBase_finished(int) { OnFinishSearch::fire(owner()); }
void SearchDialogBase::on_SearchDialogBase_rejected() {}
void SearchDialogBase::on_SearchDialogBase_accepted() {}
void SearchDialogBase::on_SearchDialogBase_customContextMenuRequested(const QPoint &) {}

void SearchDialogBase::closeEvent(QCloseEvent *event)
{
    OnFinishSearch::fire(owner());
    CustomDialog::closeEvent(event);
}

void SearchDialogBase::changeEvent(QEvent *event)
{
    // Sent on both gaining and losing activation, so the current state picks the opacity.
    if (event->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : 0.5);
    CustomDialog::changeEvent(event);
}
