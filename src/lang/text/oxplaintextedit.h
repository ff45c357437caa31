// The plain-text editor of markup source: a document layout that records every change so the
// editor can undo and redo keystroke by keystroke on its own, and an editor that steps through
// the markup elements around the cursor.
#pragma once

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QString>
#include <QVector>
#include <functional>

class QContextMenuEvent;
class QKeyEvent;
class QTextDocument;

// One change of the document: at position, removedText gave way to addedText.
struct EditRecord {
    int position = 0;
    int removedCount = 0;
    int addedCount = 0;
    QString removedText;
    QString addedText;
    // The text came from elsewhere (the note changed and the editor followed it), not typed.
    bool followed = false;
};

class OxPlainTextDocumentLayout : public QPlainTextDocumentLayout {
public:
    explicit OxPlainTextDocumentLayout(QTextDocument *document);

    bool replaying = false;      // changes made now are not recorded
    QString lastText;            // the text after the last recorded change
    QVector<EditRecord> edits;
    int current = 0;             // records applied; those from here on are the redo tail

    // Forgets every record: undo then stops at the text the document holds now.
    void restart();
    // Makes the changes recorded since `mark` (the record count before them; `before` the text
    // then) one change that came from elsewhere, joined with such a change right before it: one
    // undo goes back past every text of the note the editor only followed, to what was typed.
    void joinFollowed(int mark, const QString &before);
    bool canUndo() const { return current > 0 && current <= edits.size(); }
    bool canRedo() const { return current >= 0 && current < edits.size(); }

protected:
    // Records a change of the text, then lays it out. Changes made while replaying or
    // re-colouring are laid out all the same: only the recording is skipped.
    void documentChanged(int position, int removed, int added) override;
};

// Undoes the last applied record; the callback puts the resulting text and cursor position into
// the editor. False when nothing is applied.
bool undoEdit(OxPlainTextDocumentLayout *layout, const std::function<void(QString &, int)> &callback);
// Re-applies the first record of the redo tail; false when there is none.
bool redoEdit(OxPlainTextDocumentLayout *layout, const std::function<void(QString &, int)> &callback);

// Select the markup element before, after or around the selection (the cursor when nothing is
// selected). The enclosing one also enters the navigation mode of an OxPlainTextEdit.
void selectPreviousElement(QPlainTextEdit *edit);
void selectNextElement(QPlainTextEdit *edit);
void selectEnclosingElement(QPlainTextEdit *edit);

class OxPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OxPlainTextEdit(QWidget *parent = nullptr);

    // Read-only while set: Ctrl+Left, Ctrl+Right and Ctrl+Up move between elements.
    bool navigating = false;

    // The edit history's undo and redo (Ctrl+Z, Ctrl+Y): false when there is nothing to take back
    // or to do again.
    bool undoTyping();
    bool redoTyping();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Qt's menu, whose "撤消" and "重做" step through the edit history as Ctrl+Z and Ctrl+Y do.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    OxPlainTextDocumentLayout *history() const;
    bool step(bool undo);
};
