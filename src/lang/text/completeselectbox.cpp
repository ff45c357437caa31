#include "lang/text/completeselectbox.h"

#include "lang/text/oxtexteditor.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

CompleteSelectBox::CompleteSelectBox(QWidget *parent) : CustomWidget(parent), list(new QListWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    // Keys typed while the list has the focus belong to the source being completed.
    list->installEventFilter(this);
    list->setAttribute(Qt::WA_InputMethodEnabled);
    closeOnEscape = true;
    connect(list, &QListWidget::doubleClicked, this, &CompleteSelectBox::choose);
}

void CompleteSelectBox::clearCandidates() { list->clear(); }

void CompleteSelectBox::setCandidates(int start, int end, const QVector<QString> &texts, const QVector<int> &backOffsets)
{
    rangeStart = start;
    rangeEnd = end;
    list->clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto *item = new QListWidgetItem(texts.at(i), list);
        item->setData(BackOffsetRole, backOffsets.value(i));
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    closeOnDeactivation = false;
}

void CompleteSelectBox::choose(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (owner)
        owner->insertCompletion(rangeStart, rangeEnd, index.data(BackOffsetRole).toInt(), index.data().toString());
    close();
}

bool CompleteSelectBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != list)
        return CustomWidget::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!commit.isEmpty() && owner) {
            owner->applyCompletionKey(rangeStart, rangeEnd, commit);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose(list->currentIndex());
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || text == QLatin1String(" ") || text == QLatin1String("\t") || text == QLatin1String("\r") ||
        text == QLatin1String("\n") || key->key() == Qt::Key_Escape)
        return false;
    if (owner)
        owner->applyCompletionKey(rangeStart, rangeEnd, text);
    return true;
}

void CompleteSelectBox::changeEvent(QEvent *event)
{
    CustomWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && closeOnDeactivation && isVisible() && !isActiveWindow())
        close();
}
