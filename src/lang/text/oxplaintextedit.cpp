#include "lang/text/oxplaintextedit.h"

#include "lang/text/oxtextml.h"

#include "shell/ui/helpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

using com::vorlen::lang::parser::OxTextML;

OxPlainTextDocumentLayout::OxPlainTextDocumentLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

namespace {

// The change that turns before into after, starting no later than hint (where Qt says it starts,
// which places a letter typed next to the same letter where it was typed).
EditRecord changeBetween(const QString &before, const QString &after, int hint)
{
    const int limit = qBound(0, hint, qMin(before.length(), after.length()));
    int prefix = 0;
    while (prefix < limit && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < before.length() - prefix && suffix < after.length() - prefix &&
           before.at(before.length() - 1 - suffix) == after.at(after.length() - 1 - suffix))
        ++suffix;
    const int removed = before.length() - prefix - suffix;
    const int added = after.length() - prefix - suffix;
    return {prefix, removed, added, before.mid(prefix, removed), after.mid(prefix, added)};
}

} // namespace

void OxPlainTextDocumentLayout::documentChanged(int position, int removed, int added)
{
    // Qt's numbers count the block separators that a rebuilt document drops and adds, and it
    // also reports re-layouts (a new font, a new wrap mode) that leave the text as it is; so the
    // record is taken from the texts, and only changes of the text are recorded.
    const QString text = replaying ? QString() : document()->toPlainText();
    if (!replaying && text != lastText) {
        EditRecord record = changeBetween(lastText, text, position);
        // Replacing the whole text reaches the layout as a clear and then a fill of the empty
        // document, which alone counts the new final separator: one change for the user.
        const bool refill = lastText.isEmpty() && position == 0 && removed == 0 && added == text.length() + 1;
        if (refill && current > 0 && current == edits.size() && edits.last().position == 0 &&
            edits.last().addedCount == 0) {
            edits.last().addedCount = record.addedCount;
            edits.last().addedText = record.addedText;
        } else {
            edits.resize(current); // a new change drops the redo tail
            edits.append(record);
            ++current;
        }
        lastText = text;
    }
    // The lines of the changed blocks are laid out again here; a replay or a re-colouring
    // skipped would leave them, the line count and the scroll range stale.
    QPlainTextDocumentLayout::documentChanged(position, removed, added);
}

void OxPlainTextDocumentLayout::restart()
{
    edits.clear();
    current = 0;
    lastText = document()->toPlainText();
}

void OxPlainTextDocumentLayout::joinFollowed(int mark, const QString &before)
{
    if (mark < 0 || mark >= current || current != edits.size())
        return; // nothing recorded since the mark
    int start = mark;
    QString from = before;
    if (start > 0 && edits.at(start - 1).followed) {
        const EditRecord &earlier = edits.at(start - 1);
        const int at = qBound(0, earlier.position, from.length());
        from.remove(at, earlier.addedCount);
        from.insert(at, earlier.removedText);
        --start;
    }
    EditRecord joined = changeBetween(from, lastText, qMax(from.length(), lastText.length()));
    joined.followed = true;
    edits.resize(start);
    if (joined.removedCount != 0 || joined.addedCount != 0)
        edits.append(joined); // followed back to where it was: nothing to undo
    current = edits.size();
}

namespace {

// Positions past the end, which a record cannot have unless the text changed unseen, clamp to it.
int clampedPosition(const QString &text, int position) { return qBound(0, position, text.length()); }

bool replay(OxPlainTextDocumentLayout *layout, const EditRecord &record, bool undo,
            const std::function<void(QString &, int)> &callback)
{
    QString text = layout->document()->toPlainText();
    const int at = clampedPosition(text, record.position);
    text.remove(at, undo ? record.addedCount : record.removedCount);
    text.insert(at, undo ? record.removedText : record.addedText);
    layout->replaying = true;
    callback(text, record.position + (undo ? record.removedCount : record.addedCount));
    layout->replaying = false;
    layout->lastText = text;
    return true;
}

} // namespace

bool undoEdit(OxPlainTextDocumentLayout *layout, const std::function<void(QString &, int)> &callback)
{
    if (layout->current < 1 || layout->current > layout->edits.size())
        return false;
    const EditRecord record = layout->edits.at(layout->current - 1);
    layout->current -= 1;
    return replay(layout, record, true, callback);
}

bool redoEdit(OxPlainTextDocumentLayout *layout, const std::function<void(QString &, int)> &callback)
{
    if (layout->current < 0 || layout->current >= layout->edits.size())
        return false;
    const EditRecord record = layout->edits.at(layout->current);
    layout->current += 1;
    return replay(layout, record, false, callback);
}

namespace {

void selectElement(QPlainTextEdit *edit, int key)
{
    const QString text = edit->toPlainText();
    const QTextCursor cursor = edit->textCursor();
    int first = cursor.position();
    int last = first;
    if (cursor.hasSelection()) {
        first = cursor.selectionStart();
        last = cursor.selectionEnd() - 1;
    }
    OxTextML::instance()->selectElement(text, key, first, last, [edit, &text](int from, int to) {
        QTextCursor c = edit->textCursor();
        c.setPosition(clampedPosition(text, from));
        c.setPosition(clampedPosition(text, to + 1), QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    });
}

} // namespace

void selectPreviousElement(QPlainTextEdit *edit)
{
    selectElement(edit, Qt::Key_Left);
    edit->setFocus(Qt::OtherFocusReason);
}

void selectNextElement(QPlainTextEdit *edit)
{
    selectElement(edit, Qt::Key_Right);
    edit->setFocus(Qt::OtherFocusReason);
}

void selectEnclosingElement(QPlainTextEdit *edit)
{
    auto *ox = qobject_cast<OxPlainTextEdit *>(edit);
    if (ox)
        ox->navigating = true;
    selectElement(edit, Qt::Key_Up);
    if (ox)
        edit->setReadOnly(true);
    edit->setFocus(Qt::OtherFocusReason);
}

OxPlainTextEdit::OxPlainTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

OxPlainTextDocumentLayout *OxPlainTextEdit::history() const
{
    return dynamic_cast<OxPlainTextDocumentLayout *>(document()->documentLayout());
}

bool OxPlainTextEdit::step(bool undo)
{
    OxPlainTextDocumentLayout *layout = history();
    if (!layout)
        return false;
    const auto apply = [this](QString &text, int position) {
        setPlainText(text);
        QTextCursor c = textCursor();
        c.setPosition(clampedPosition(text, position));
        setTextCursor(c);
    };
    const bool done = undo ? undoEdit(layout, apply) : redoEdit(layout, apply);
    viewport()->update();
    return done;
}

bool OxPlainTextEdit::undoTyping() { return step(true); }

bool OxPlainTextEdit::redoTyping() { return step(false); }

void OxPlainTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    if (!menu)
        return;
    OxPlainTextDocumentLayout *layout = history();
    // Qt wires them to the document's own history, which is switched off, and shows the keys of
    // the platform (Ctrl+Shift+Z), not the editor's.
    const auto rewire = [this, menu, layout](const char *name, bool undo) {
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        if (!action)
            return;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, undo] { step(undo); });
        action->setEnabled(!isReadOnly() && layout && (undo ? layout->canUndo() : layout->canRedo()));
        const QKeySequence keys(undo ? Qt::CTRL + Qt::Key_Z : Qt::CTRL + Qt::Key_Y);
        action->setText(action->text().section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t')
                        + keys.toString(QKeySequence::NativeText));
    };
    rewire("edit-undo", true);
    rewire("edit-redo", false);
    execMenu(menu, event->globalPos());
    delete menu;
}

void OxPlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool controlOnly = event->modifiers() == Qt::ControlModifier;
    if (navigating) {
        if (key == Qt::Key_Escape) {
            navigating = false;
        } else if (key == Qt::Key_Left) {
            if (controlOnly)
                selectPreviousElement(this);
            else
                navigating = false;
        } else if (key == Qt::Key_Right) {
            if (controlOnly)
                selectNextElement(this);
            else
                navigating = false;
        } else if (key == Qt::Key_Up && controlOnly) {
            selectEnclosingElement(this);
        }
        if (!navigating)
            setReadOnly(false);
    } else if (controlOnly && (key == Qt::Key_Z || key == Qt::Key_Y)) {
        step(key == Qt::Key_Z);
    } else if (controlOnly && key == Qt::Key_Up) {
        selectEnclosingElement(this);
    }
    QPlainTextEdit::keyPressEvent(event);
}
