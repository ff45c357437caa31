/*
 * Builds the rows of the property editor: each pairs a label with one Qt widget, fills the widget
 * from the object the row's key finds, and sends user edits back to the edited elements.
 * `createWidget` has to come first, as `layout` loads the value into the widget and works out the
 * row's size, after which `moveTo` places label and widget. An edit travels from the widget's
 * signal to the row's slot, through `forEachBound` to the bound objects, and ends with one notice
 * to the window. Loading a value can raise the same signals as typing, so the slots rely on
 * `updating` to tell the two apart. Objects are cast to the property class a row edits, and those
 * of another class are passed over.
 */
#include "panels/ndeuirows.h"

#include "shell/ui/helpers.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/framework/newdeprop.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace com { namespace vorlen { namespace ui {

using ::com::vorlen::doc::NewDeBoolean;
using ::com::vorlen::doc::NewDeColor;
using ::com::vorlen::doc::NewDeEnumBase;
using ::com::vorlen::doc::NewDeInt;
using ::com::vorlen::doc::NewDeString;

namespace {

QWidget *parentWidget(NdeuiElement *node) { return node->parent ? node->parent->widget.data() : nullptr; }

// An empty result can mean an empty property, no bound object, or an object that is not a string
// property.
QString stringOf(NewDocumentElement *bound)
{
    auto *property = dynamic_cast<NewDeString *>(bound);
    return property ? property->get() : QString();
}

void storeString(NewDocumentElement *bound, const QString &text)
{
    if (auto *property = dynamic_cast<NewDeString *>(bound))
        property->modify(text);
}

} // namespace

// --- NdeuiRow ----------------------------------------------------------------------------

NdeuiRow::NdeuiRow() : labelWidget(new QLabel)
{
    // Labels show texts as written, never as markup that could load anything.
    labelWidget->setTextFormat(Qt::PlainText);
}

// The row owns its label even after `placeLabel` has given it a Qt parent. Deleting it here also
// detaches it from that parent, which then has nothing left to delete.
NdeuiRow::~NdeuiRow() { delete labelWidget; }

void NdeuiRow::placeLabel()
{
    // Qt hides a widget when it moves to a different parent, so the label has to be shown again
    // afterwards through `setWidgetVisible`.
    labelWidget->setParent(parentWidget(this));
    labelWidget->setText(label);
}

void NdeuiRow::layout()
{
    placeLabel();
    // With a provider, `isBound` leaves the root on the first element that binds, and `loadBound`
    // reads from there. A selection with differing values therefore shows the first one's. If
    // nothing binds, the editor keeps its content.
    if (isBound())
        loadBound();
    // With the default margins, spacing and label size and a 100 by 20 editor, placement 2 gives
    // 10+70+10+100+10 = 200 by 10+20+10 = 40. Placement 3 gives 120 by 10+20+10+20+10 = 70, and
    // the others 120 by 40.
    switch (labelPlacement) {
    case 2:
        totalWidth = marginLeft + labelWidth + spacingH + editorWidth + marginRight;
        totalHeight = marginTop + editorHeight + marginBottom;
        break;
    case 3:
        totalWidth = marginLeft + editorWidth + marginRight;
        totalHeight = marginTop + labelHeight + spacingV + editorHeight + marginBottom;
        break;
    default:
        totalWidth = marginLeft + editorWidth + marginRight;
        totalHeight = marginTop + editorHeight + marginBottom;
        break;
    }
}

// Uses the same offsets as `layout`, so the two must change together. With the defaults and
// placement 2 the editor starts at x+90; a width of 100 and the right margin of 10 then end
// exactly at the total of 200.
void NdeuiRow::moveTo(int x, int y)
{
    // For placements other than 2 and 3 this is the editor's own corner, so the label must be
    // hidden or empty there.
    labelWidget->setGeometry(x + marginLeft, y + marginTop, labelWidth, labelHeight);
    if (!widget)
        return;
    switch (labelPlacement) {
    case 2:
        widget->setGeometry(x + marginLeft + labelWidth + spacingH, y + marginTop, editorWidth, editorHeight);
        break;
    case 3:
        widget->setGeometry(x + marginLeft, y + marginTop + labelHeight + spacingV, editorWidth, editorHeight);
        break;
    default:
        widget->setGeometry(x + marginLeft, y + marginTop, editorWidth, editorHeight);
        break;
    }
}

void NdeuiRow::setWidgetVisible(bool visible)
{
    NdeuiElement::setWidgetVisible(visible);
    labelWidget->setVisible(visible && labelVisible());
}

// The common path for edits: `write` runs once per bound element, then the window is told once, so
// an edit over three elements makes three writes and one notice. The guard outlives the notice,
// because a rebuild requested by the change callback would otherwise delete this row while its
// slot is running.
void NdeuiRow::writeChange(const std::function<void(NewDocumentElement *)> &write)
{
    if (updating)
        return;
    NdeuiRowSlotGuard guard(this);
    forEachBound(write);
    notifyWindow();
}

void NdeuiRow::notifyWindow()
{
    if (NdeuiWindow *w = window())
        w->notifyChanged();
}

// Selects the owner of each bound object, one `select` call per element. It does not notify the
// window; callers decide that.
void NdeuiRow::selectOwners()
{
    NdeuiWindow *w = window();
    if (w)
        forEachBound([w](NewDocumentElement *bound) { w->select(bound->owner()); });
}

void NdeuiRow::closeHost()
{
    NdeuiWindow *w = window();
    // `close` only asks the host to close: its close event can still be refused.
    if (w && w->widget)
        w->widget->close();
}

// --- combo box ---------------------------------------------------------------------------

void NdeuiComboBox::createWidget()
{
    auto *combo = new QComboBox(parentWidget(this));
    for (const QString &text : items)
        combo->addItem(QIcon(), text, QVariant());
    widget = combo;
    // Connected after the items are added, because the first item put into an empty combo box
    // moves the index from -1 to 0 and would raise this signal.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NdeuiComboBox::on_comboBox_currentIndexChanged);
}

// Only extends the list that `createWidget` copies into the combo box, so items added after that
// do not appear in it.
void NdeuiComboBox::addItem(const QString &text) { items.append(text); }

// Null until `createWidget` has run and again once Qt has destroyed the editor. The unchecked cast
// relies on `createWidget` having stored a widget of this type; the other rows' accessors work
// alike.
QComboBox *NdeuiComboBox::comboBox() const { return static_cast<QComboBox *>(widget.data()); }

void NdeuiComboBox::on_comboBox_currentIndexChanged(int)
{
    // The object passed in can be ignored: while this runs the root is bound to the same element,
    // so the lookup in `storeValue` finds it.
    writeChange([this](NewDocumentElement *) { storeValue(); });
}

void NdeuiEnumComboBox::loadValue()
{
    auto *property = dynamic_cast<NewDeEnumBase *>(boundObject());
    if (!property || !comboBox())
        return;
    const int value = property->get();
    // The stored number serves as the item's position. With three items, 2 selects the last one,
    // while 3 or -1 leaves the box without a selection.
    comboBox()->setCurrentIndex(value >= 0 && value < items.size() ? value : -1);
}

void NdeuiEnumComboBox::storeValue()
{
    auto *property = dynamic_cast<NewDeEnumBase *>(boundObject());
    if (!property || !comboBox())
        return;
    const int index = comboBox()->currentIndex();
    // With no item selected the property gets its own value back, so a stored 7 that has no
    // matching item is not replaced by -1.
    property->modify(index >= 0 && index < items.size() ? index : property->get());
}

// --- line edit ---------------------------------------------------------------------------

void NdeuiLineEdit::createWidget()
{
    auto *edit = new QLineEdit(parentWidget(this));
    widget = edit;
    // `textChanged` follows every keystroke, so each one is written at once. It also fires when
    // `loadBound` sets a different text, which is where `updating` is needed.
    connect(edit, &QLineEdit::textChanged, this, &NdeuiLineEdit::on_lineEdit_textChanged);
}

QString NdeuiLineEdit::valueText() { return stringOf(boundObject()); }

QLineEdit *NdeuiLineEdit::lineEdit() const { return static_cast<QLineEdit *>(widget.data()); }

void NdeuiLineEdit::loadBound() { lineEdit()->setText(valueText()); }

void NdeuiLineEdit::on_lineEdit_textChanged(const QString &text)
{
    // Capturing `text` by reference holds only as long as the lambda is run before `writeChange`
    // returns.
    writeChange([&text](NewDocumentElement *bound) { storeString(bound, text); });
}

// --- spin box ----------------------------------------------------------------------------

void NdeuiSpinBox::createWidget()
{
    auto *spin = new QSpinBox(parentWidget(this));
    // A typed value is one edit, written when the typing ends (Return, or the field losing the
    // keyboard), not one per keystroke; the arrows and the wheel write at once.
    spin->setKeyboardTracking(false);
    widget = spin;
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &NdeuiSpinBox::on_spinBox_valueChanged);
}

// Has no effect before `createWidget`, and the range is not remembered for later. Narrowing it can
// move the shown value: 50 becomes 20 under a range of 0 to 20, which raises `valueChanged` and
// counts as an edit unless `updating` is set.
void NdeuiSpinBox::setRange(int minimum, int maximum)
{
    if (spinBox())
        spinBox()->setRange(minimum, maximum);
}

int NdeuiSpinBox::value()
{
    auto *property = dynamic_cast<NewDeInt *>(boundObject());
    return property ? property->get() : 0;
}

QSpinBox *NdeuiSpinBox::spinBox() const { return static_cast<QSpinBox *>(widget.data()); }

// A value outside the range shows clamped; nothing is written until the user changes it.
void NdeuiSpinBox::loadBound() { spinBox()->setValue(value()); }

void NdeuiSpinBox::on_spinBox_valueChanged(int newValue)
{
    writeChange([newValue](NewDocumentElement *bound) {
        if (auto *property = dynamic_cast<NewDeInt *>(bound))
            property->modify(newValue);
    });
}

// --- check box ---------------------------------------------------------------------------

void NdeuiCheckBox::createWidget()
{
    auto *box = new QCheckBox(parentWidget(this));
    widget = box;
    connect(box, &QCheckBox::stateChanged, this, &NdeuiCheckBox::on_checkBox_stateChanged);
}

bool NdeuiCheckBox::value()
{
    auto *property = dynamic_cast<NewDeBoolean *>(boundObject());
    return property && property->get();
}

QCheckBox *NdeuiCheckBox::checkBox() const { return static_cast<QCheckBox *>(widget.data()); }

// A check box draws its own caption, so the separate label is emptied. It still exists because the
// inherited `moveTo` and `setWidgetVisible` use it.
void NdeuiCheckBox::placeLabel()
{
    labelWidget->setParent(parentWidget(this));
    labelWidget->clear();
    checkBox()->setText(label);
}

void NdeuiCheckBox::loadBound() { checkBox()->setChecked(value()); }

void NdeuiCheckBox::on_checkBox_stateChanged()
{
    // Read once before writing, so all elements receive the same state.
    const bool checked = checkBox()->isChecked();
    writeChange([checked](NewDocumentElement *bound) {
        if (auto *property = dynamic_cast<NewDeBoolean *>(bound))
            property->modify(checked);
    });
}

// --- label -------------------------------------------------------------------------------

void NdeuiLabel::createWidget()
{
    // No signal is connected: this row displays its value and writes none.
    auto *text = new QLabel(parentWidget(this));
    text->setTextFormat(Qt::PlainText);
    widget = text;
}

QString NdeuiLabel::valueText() { return stringOf(boundObject()); }

QLabel *NdeuiLabel::valueLabel() const { return static_cast<QLabel *>(widget.data()); }

void NdeuiLabel::loadBound() { valueLabel()->setText(valueText()); }

// --- push button -------------------------------------------------------------------------

void NdeuiPushButton::createWidget()
{
    auto *button = new QPushButton(parentWidget(this));
    widget = button;
    connect(button, &QPushButton::clicked, this, &NdeuiPushButton::on_pushButton_clicked);
}

// The caption is the bound string, not `label`, whose widget is hidden and takes no room whatever
// `labelPlacement` says. Without a binding the button keeps its caption.
void NdeuiPushButton::layout()
{
    labelWidget->setParent(parentWidget(this));
    labelWidget->setText(label);
    labelWidget->hide();
    if (isBound())
        pushButton()->setText(valueText());
    totalWidth = marginLeft + editorWidth + marginRight;
    totalHeight = marginTop + editorHeight + marginBottom;
}

void NdeuiPushButton::moveTo(int x, int y)
{
    if (widget)
        widget->setGeometry(x + marginLeft, y + marginTop, editorWidth, editorHeight);
}

// Goes past `NdeuiRow::setWidgetVisible` on purpose, as that could bring back the label that
// `layout` has hidden.
void NdeuiPushButton::setWidgetVisible(bool visible) { NdeuiElement::setWidgetVisible(visible); }

QString NdeuiPushButton::valueText() { return stringOf(boundObject()); }

QPushButton *NdeuiPushButton::pushButton() const { return static_cast<QPushButton *>(widget.data()); }

void NdeuiPushButton::selectOwner()
{
    selectOwners();
    notifyWindow();
}

void NdeuiPushButton::on_pushButton_clicked()
{
    if (updating)
        return;
    NdeuiRowSlotGuard guard(this);
    // Codes run in list order, from a copy, so an action that changes `actions` does not disturb
    // the loop. `NdeuiActionEdit` has no effect on this row.
    const QList<int> codes = actions;
    for (int code : codes) {
        if (code == NdeuiActionSelectOwner)
            selectOwner();
        else if (code == NdeuiActionCloseHost)
            closeHost();
    }
}

// --- font combo box ----------------------------------------------------------------------

void NdeuiFontComboBox::createWidget()
{
    auto *fonts = new QFontComboBox(parentWidget(this));
    widget = fonts;
    // A family chosen from the list is written at once; one typed into the field when the typing
    // ends (Return, or the field losing the keyboard), not letter by letter.
    connect(fonts, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, fonts] { on_fontComboBox_currentTextChanged(fonts->currentText()); });
    // A combo box has a line edit only while it is editable.
    if (QLineEdit *typed = fonts->lineEdit())
        connect(typed, &QLineEdit::editingFinished, this,
                [this, fonts] { on_fontComboBox_currentTextChanged(fonts->currentText()); });
}

QString NdeuiFontComboBox::valueText() { return stringOf(boundObject()); }

QFontComboBox *NdeuiFontComboBox::fontComboBox() const { return static_cast<QFontComboBox *>(widget.data()); }

void NdeuiFontComboBox::loadBound()
{
    fontComboBox()->setCurrentFont(QFont(valueText()));
    // Takes the text the field really shows, which may differ from the stored family. Leaving the
    // field untouched then matches it and writes nothing.
    m_written = fontComboBox()->currentText();
}

void NdeuiFontComboBox::on_fontComboBox_currentTextChanged(const QString &text)
{
    // Return reaches both signals: the second finds the family written already.
    if (!updating && text == m_written)
        return;
    // Remembered before the write, so a signal repeating the same text during the write is
    // dropped.
    if (!updating)
        m_written = text;
    writeChange([&text](NewDocumentElement *bound) { storeString(bound, text); });
}

// --- colour button -----------------------------------------------------------------------

NdeuiColorPushButton::NdeuiColorPushButton() : currentColor(new QColor(Qt::white)) {}

NdeuiColorPushButton::~NdeuiColorPushButton() { delete currentColor; }

void NdeuiColorPushButton::createWidget()
{
    auto *button = new QPushButton(parentWidget(this));
    // A flat button normally leaves its background unpainted. Together with the automatic fill,
    // the palette's Button brush set in `paintButton` becomes the visible colour.
    button->setFlat(true);
    button->setAutoFillBackground(true);
    widget = button;
    connect(button, &QPushButton::clicked, this, &NdeuiColorPushButton::on_colorPushButton_clicked);
}

QPushButton *NdeuiColorPushButton::pushButton() const { return static_cast<QPushButton *>(widget.data()); }

// The row keeps ownership; the pointer is good only until the next `setColor` or the row's
// destruction.
QColor *NdeuiColorPushButton::color() { return currentColor; }

void NdeuiColorPushButton::setColor(const QColor &colour)
{
    delete currentColor;
    currentColor = new QColor(colour);
}

void NdeuiColorPushButton::paintButton(const QColor &colour)
{
    QPalette palette = pushButton()->palette();
    palette.setBrush(QPalette::Button, QBrush(colour, Qt::SolidPattern));
    pushButton()->setPalette(palette);
}

void NdeuiColorPushButton::loadBound()
{
    auto *property = dynamic_cast<NewDeColor *>(boundObject());
    // Without a colour to read, the button and the remembered colour stay as they were.
    if (!property || !property->get())
        return;
    paintButton(*property->get());
    setColor(*property->get());
}

void NdeuiColorPushButton::chooseColor()
{
    const QColor start = currentColor ? *currentColor : QColor(Qt::white);
    QColorDialog::setCustomColor(0, start);
    auto *autoSave = ::com::vorlen::pinwell::doc::autoSaveCtx();
    // The earlier state is put back rather than false, so a flag already set by an outer dialog
    // stays set. This happens before the validity check and so covers a cancelled dialog too.
    const bool wasOpen = autoSave->dialogOpen;
    autoSave->dialogOpen = true;
    const QColor chosen = askColor(start, pushButton(), QStringLiteral("选择颜色"));
    autoSave->dialogOpen = wasOpen;
    if (!chosen.isValid())
        return;
    // Writes directly instead of through `writeChange`, since the click slot has already checked
    // `updating` and holds the guard. Each matching property gets a separately allocated colour,
    // so no two are handed the same pointer.
    forEachBound([&chosen](NewDocumentElement *bound) {
        if (auto *property = dynamic_cast<NewDeColor *>(bound))
            property->modify(new QColor(chosen));
    });
    // A rebuild soon after an edit is held back, so the row updates itself to show the new colour
    // and to start the next dialog from it.
    setColor(chosen);
    paintButton(chosen);
    notifyWindow();
}

void NdeuiColorPushButton::selectOwner() { selectOwners(); }

void NdeuiColorPushButton::on_colorPushButton_clicked()
{
    if (updating)
        return;
    // The dialog runs a nested event loop: rebuilds asked for meanwhile wait for this slot.
    NdeuiRowSlotGuard guard(this);
    const QList<int> codes = actions;
    // Cancelling the dialog does not stop the loop: with edit followed by close, the host is asked
    // to close either way.
    for (int code : codes) {
        if (code == NdeuiActionEdit)
            chooseColor();
        else if (code == NdeuiActionSelectOwner)
            selectOwner();
        else if (code == NdeuiActionCloseHost)
            closeHost();
    }
}

}}} // namespace com::vorlen::ui
