/*
 * Shows completion candidates in a list and passes the user's choice or further typing to the
 * owner. setCandidates stores the start and caret positions that go back to the owner with each
 * insertion or key. An event filter on the list decides which keys insert a candidate, which close
 * the box and which are forwarded as text. All work on the source text happens in the owner;
 * without one, keys and choices insert nothing.
 */
#include "lang/text/completeselectbox.h"

#include "lang/text/oxtexteditor.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

CompleteSelectBox::CompleteSelectBox(QWidget *parent) : CustomWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CompleteSelectBox"));
    resize(618, 420);
    setWindowTitle(QStringLiteral("Form"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    lvCodes = new QListView(this);
    lvCodes->setObjectName(QStringLiteral("lvCodes"));
    verticalLayout->addWidget(lvCodes);
    // Connects on_lvCodes_doubleClicked by name, so the object name lvCodes has to be set before
    // this call and match the slot.
    QMetaObject::connectSlotsByName(this);

    closeOnEscape = true;
    closeOnDeactivation = false;
    m_model = new QStandardItemModel(this);
    lvCodes->setModel(m_model);
    lvCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keys typed while the list has the focus belong to the source being completed.
    lvCodes->setAttribute(Qt::WA_InputMethodEnabled);
    lvCodes->installEventFilter(this);
}

CompleteSelectBox::~CompleteSelectBox() = default;

void CompleteSelectBox::clearCandidates() { m_model->removeRows(0, m_model->rowCount()); }

// Rows are appended, not replaced, so clearCandidates has to run first for a fresh list.
void CompleteSelectBox::setCandidates(int start, int caret, const QVector<QString> &texts, const QVector<int> &backOffsets)
{
    completionStart = start;
    caretPosition = caret;
    closeOnDeactivation = false;
    // Surplus entries in the longer vector are ignored.
    const int count = qMin(texts.size(), backOffsets.size());
    for (int i = 0; i < count; ++i) {
        auto *item = new QStandardItem(texts.at(i));
        item->setData(backOffsets.at(i), BackOffsetRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // Selecting the first row lets Enter insert a candidate without any arrow key.
    if (count > 0)
        lvCodes->setCurrentIndex(m_model->index(0, 0));
}

// An invalid index, as in an empty list, still reaches the owner, with an empty text and offset 0.
void CompleteSelectBox::applyRow(const QModelIndex &index)
{
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const int offset = index.isValid() ? index.data(BackOffsetRole).toInt() : 0;
    if (owner)
        owner->insertCompletion(completionStart, caretPosition, offset, text);
}

void CompleteSelectBox::on_lvCodes_doubleClicked(const QModelIndex &index)
{
    applyRow(index);
    close();
}

bool CompleteSelectBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != lvCodes)
        return CustomWidget::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        if (owner)
            owner->applyCompletionKey(completionStart, caretPosition, commit);
        // False lets the list see the event as well.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // With Ctrl or Alt held, a key is neither inserted nor forwarded as text.
    const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (text == QLatin1String("\r") && !chord) {
        applyRow(lvCodes->currentIndex());
        close();
        return false;
    }
    // Escape: the list ignores it and the pop-up's own key handling closes it.
    if (text == QLatin1String("\033"))
        return false;
    // Closes without inserting the selected candidate.
    if (text == QLatin1String(" ") || text == QLatin1String("\t")) {
        close();
        return false;
    }
    if (!text.isEmpty() && !chord) {
        if (owner)
            owner->applyCompletionKey(completionStart, caretPosition, text);
        // Consumed even without an owner, because the list view would otherwise use the letter to
        // search its rows.
        return true;
    }
    // Keys without text, such as the arrows, go on to the list and move the selection.
    return false;
}

void CompleteSelectBox::changeEvent(QEvent *event)
{
    CustomWidget::changeEvent(event);
    // Runs on any change event, so it tests the window state itself rather than the event type.
    if (closeOnDeactivation && isVisible() && !isActiveWindow())
        close();
}

// Does nothing for the box itself; composed text reaches the owner through the filter on the list.
void CompleteSelectBox::inputMethodEvent(QInputMethodEvent *) {}
