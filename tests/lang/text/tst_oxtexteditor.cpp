// The markup editor window: colouring after typing, write-back into the edited note, completion
// through the pop-up, the buttons, and the window's owner.
#include "lang/text/oxtexteditor.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configtestutil.h"
#include "docmodel/diagram/diagramtest.h"
#include "lang/text/completeselectbox.h"
#include "lang/text/oxplaintextedit.h"
#include "lang/text/oxtextword.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace diagramtest;
using com::vorlen::graphic::Rect;
using com::vorlen::lang::parser::OxSourceDecorate;
using com::vorlen::lang::parser::OxTextWord;
using com::vorlen::pinwell::ui::crud::OxTextUtil;

namespace {

// The colour of a character that no decoration record covers, or whose record has a null colour.
const QColor Black(Qt::black);

// Reads through a cursor of its own on the document, so the editor's visible cursor and selection
// stay as they are. The position must be that of an existing character, from 0 to length - 1.
QColor colourAt(OxTextEditor *editor, int position)
{
    QTextCursor c(editor->ui->plainTextEdit->document());
    c.setPosition(position + 1); // the format of the character before
    return c.charFormat().foreground().color();
}

// The colour each character should have: its decoration record's, else black.
QVector<QColor> expectedColours(const QString &text)
{
    // A record's end is inclusive, hence the <=, and the second bound keeps a record that reaches
    // past the text from writing outside the vector. Where records overlap, the later one wins.
    QVector<QColor> colours(text.length(), Black);
    OxTextWord::instance()->decorate(text, [&colours](OxSourceDecorate *r) {
        for (int i = r->start; i <= r->end && i < colours.size(); ++i)
            colours[i] = r->color ? *r->color : Black;
    });
    return colours;
}

// Gives one entry per character, so the result compares directly with expectedColours() of the
// same text.
QVector<QColor> shownColours(OxTextEditor *editor)
{
    QVector<QColor> colours;
    for (int i = 0; i < editor->ui->plainTextEdit->toPlainText().length(); ++i)
        colours << colourAt(editor, i);
    return colours;
}

// textCursor() returns a copy, so the moved cursor has to be set back. Moving it this way also
// drops a selection.
void placeCursor(OxTextEditor *editor, int position)
{
    QTextCursor c = editor->ui->plainTextEdit->textCursor();
    c.setPosition(position);
    editor->ui->plainTextEdit->setTextCursor(c);
}

int cursorOf(OxTextEditor *editor) { return editor->ui->plainTextEdit->textCursor().position(); }

// Counts the deferred calls that reach the main window.
struct InvokeCounter : QObject {
    int count = 0;
    // Must be installed on the main window, because the deferred calls arrive there as events.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == ToInvokeEvent::TypeId)
            ++count;
        // Returning false lets the event go on to the window, so the counted call still runs.
        return false;
    }
};

// A markup note placed at (40, 50), being edited.
struct EditedNote : Doc {
    NoteRef *ref;
    explicit EditedNote(const QString &text)
    {
        ref = noteRef(note(text));
        // Text mode 1 is what makes this a markup note.
        ref->setTextMode(1);
        ref->setBound(new Rect(40, 50, 1, 1));
        // Write-back goes to the note the root names as being edited. Without this line Ctrl+S
        // would change nothing, as writeBackNeedsAnEditedNote() shows.
        root->setEditingNoteRef(ref);
    }
};

} // namespace

// The main window is built once for all tests, while configuration, document and editor are new
// for each test and each data row. A test may therefore change the editor freely, but whatever it
// sets globally it has to reset itself.
class TestOxTextEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindow> window;
    // Declared after the window, so it is destroyed first should both still exist at the end.
    std::unique_ptr<OxTextEditor> editor;
    OxPlainTextEdit *edit() { return editor->ui->plainTextEdit; }

private slots:
    void initTestCase()
    {
        window = std::make_unique<MainWindow>();
        // Registered before the first test, since the editor's deferred calls are delivered
        // through the main window.
        setMainWindow(window.get());
    }
    // The window itself lives until the test object goes, so the global pointer is cleared while
    // it is still valid.
    void cleanupTestCase() { setMainWindow(nullptr); }
    // Configuration and document are renewed before the editor is constructed, so it starts
    // without leftovers from the test before.
    void init()
    {
        configtest::freshConfig();
        freshDocument();
        editor = std::make_unique<OxTextEditor>();
        editor->show();
    }
    // QtTest also runs this after a failed test, so no editor is carried over into the next one.
    void cleanup() { editor.reset(); }

    void form()
    {
        QCOMPARE(editor->windowTitle(), QString("标记编辑器"));
        QCOMPARE(editor->objectName(), QString("OxTextEditor"));
        QCOMPARE(editor->size(), QSize(817, 449));
        QCOMPARE(editor->font().family(), QString("宋体")); // kept as written; Qt matches a CJK font
        QCOMPARE(edit()->font().family(), QString("宋体"));
        QCOMPARE(edit()->font().pointSize(), 11);
        QCOMPARE(edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // A tab is as wide as four blanks in the editor's own font, so the value has to follow a
        // change of font.
        QCOMPARE(edit()->tabStopDistance(), QFontMetricsF(edit()->font()).horizontalAdvance("    "));
        QVERIFY(!edit()->acceptDrops());
        // The document's built-in undo is off, because the editor's own history records the edits
        // and answers Ctrl+Z.
        QVERIFY(!edit()->document()->isUndoRedoEnabled());
        QVERIFY(editor->editHistory());
        QStringList texts;
        // The casts give the check box and the push buttons one common type, which the braced list
        // needs.
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(editor->ui->cbSync),
                                   static_cast<QAbstractButton *>(editor->ui->pbError),
                                   static_cast<QAbstractButton *>(editor->ui->pbPrev),
                                   static_cast<QAbstractButton *>(editor->ui->pbPost),
                                   static_cast<QAbstractButton *>(editor->ui->pbUp),
                                   static_cast<QAbstractButton *>(editor->ui->pbFormat)})
            texts << b->text();
        QCOMPARE(texts.join(' '), QString("同步 错误定位 前一个 后一个 上一级 格式化"));
        QCOMPARE(editor->ui->cbSync->toolTip(), QString("可使用Ctrl+S更新"));
        QVERIFY(editor->completeBox->parentWidget() == editor.get());
        QVERIFY(editor->completeBox->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(editor->completeBox->windowType(), Qt::Tool);
        QCOMPARE(editor->completeBox->owner, editor.get());
    }

    // Typing posts a colouring 1 ms later: the event loop brings it, and the colours are the
    // decoration records', with black in between. Colours are no edits.
    void typingIsColouredShortlyAfter()
    {
        const QString text = "\\<.bold:true size:12>x {y} \\<.font:\"A\">";
        edit()->setFocus();
        QTest::keyClicks(edit(), text);
        QCOMPARE(edit()->toPlainText(), text);
        // Each keystroke is one entry in the history.
        QCOMPARE(editor->editHistory()->edits.size(), text.length());
        const QVector<QColor> expected = expectedColours(text);
        // Guards the test itself: were the expected colours all black, the comparison below would
        // pass without any colouring.
        QVERIFY(expected.contains(QColor(0, 0, 200)));
        QVERIFY(shownColours(editor.get()) != expected); // not yet
        QTRY_COMPARE(shownColours(editor.get()), expected);
        // The colouring changes formats through the same document. If that were recorded, Ctrl+Z
        // would step through colours instead of keystrokes.
        QCOMPARE(editor->editHistory()->edits.size(), text.length());
        QCOMPARE(cursorOf(editor.get()), text.length());
        // Both flags must be down again after the pass; they are set only while the editor itself
        // is changing the document.
        QVERIFY(!editor->decorating);
        QVERIFY(!editor->editHistory()->replaying);
    }

    void unparseableTextTurnsBlack()
    {
        editor->setSourceText("\\<.bold:true>x");
        // Waits for a coloured state first, so the black that follows is a real change and not
        // just the state after loading.
        QTRY_VERIFY(shownColours(editor.get()).contains(QColor(0, 0, 200)));
        editor->setSourceText("\\<.bold:true>x}");
        // The closing brace has no partner, so the text does not parse and all its 15 characters
        // lose their colour, including the valid tag at the front.
        QTRY_COMPARE(shownColours(editor.get()), QVector<QColor>(15, Black));
    }

    // Ctrl+Z and Ctrl+Y step through keystrokes and colour the result again. Undo stops at the
    // text last loaded: what the editor held before (another note's text, or nothing) is gone.
    void undoAndRedoThroughTheWindow()
    {
        // Typed before the load, so this edit belongs to the history that loading has to discard.
        QTest::keyClicks(edit(), "a");
        editor->setSourceText("other");
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit(), "\\<.");
        QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), QString("other\\<"));
        QTRY_COMPARE(shownColours(editor.get()), expectedColours("other\\<"));
        // Two of these take away the backslash and the bracket still there; the third finds
        // nothing left and must not bring back the "a".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), QString("other"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), QString("other\\<."));
        // One redo more than there were undone edits must leave the text unchanged.
        QTest::keyClick(edit(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), QString("other\\<."));
        // a text loaded into an empty editor cannot be undone into an empty one
        editor->setSourceText("new");
        // Had the load been recorded as an edit, this would empty the editor.
        QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), QString("new"));
    }

    // Ctrl+S writes the source into the note and fits the note to it, both in one undo step.
    void controlSWritesBackAndRefitsAsOneStep()
    {
        EditedNote doc("old");
        QStringList measured;
        // Replaces the measuring of notes, so the size does not depend on fonts, and records which
        // text the note held when it was measured.
        com::vorlen::pinwell::ui::crud::setNoteMeasure([&measured](NoteRef *r) {
            measured << r->note()->text();
            r->modifyBound(new Rect(40, 50, 70, 80));
        });
        SingleDocUtil *util = SingleDocUtil::instance();
        const int steps = util->undoList.size();
        const QString source = "\\<.size:30>Hello";
        editor->setSourceText(source);
        QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
        // Reset before the first comparison, because a failing QCOMPARE leaves the function at
        // once and the global hook would keep a reference to the dead local list.
        com::vorlen::pinwell::ui::crud::setNoteMeasure(nullptr);
        QCOMPARE(doc.ref->note()->text(), source);
        QCOMPARE(measured, QStringList{source}); // measured the new text
        QCOMPARE(doc.ref->bound()->width, 70);
        QCOMPARE(util->undoList.size(), steps + 1);
        // A set of object ids, so several operations on one object count once and their order does
        // not matter.
        QSet<int> changed; // the note's text and its placement's bound
        for (auto *op : util->undoList.last()->operations)
            changed << op->oid;
        QCOMPARE(changed, (QSet<int>{doc.ref->note()->oid(), doc.ref->oid()}));
        // Nothing may be left in an open transaction, or it would end up in a later undo step.
        QVERIFY(!util->transaction || util->transaction->operationSet->operations.isEmpty());
    }

    void writeBackNeedsAnEditedNote()
    {
        EditedNote doc("old");
        // Takes back what EditedNote has set up, so neither Ctrl+S nor the sync box has a note to
        // write into.
        doc.root->setEditingNoteRef(nullptr);
        const int steps = SingleDocUtil::instance()->undoList.size();
        editor->setSourceText("new");
        QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
        editor->ui->cbSync->click();
        QCOMPARE(doc.ref->note()->text(), QString("old"));
        QCOMPARE(SingleDocUtil::instance()->undoList.size(), steps);
    }

    // Closing the window writes back what was typed since the last write-back, as Ctrl+S does.
    void closingWritesBackTheTyping()
    {
        EditedNote doc("old");
        editor->setSourceText("old");
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit(), "er");
        // Counted after the typing, so the one further step can come only from closing.
        const int steps = SingleDocUtil::instance()->undoList.size();
        editor->close();
        // the window's close waits one turn of the event loop
        QCoreApplication::sendPostedEvents(editor.get(), DeferredCloseEventType);
        QVERIFY(!editor->isVisible());
        QCOMPARE(doc.ref->note()->text(), QString("older"));
        QCOMPARE(SingleDocUtil::instance()->undoList.size(), steps + 1);
        // Nothing has been typed since the first close, so this second one must not add an undo
        // step.
        editor->show();
        editor->close();
        QCoreApplication::sendPostedEvents(editor.get(), DeferredCloseEventType);
        QCOMPARE(SingleDocUtil::instance()->undoList.size(), steps + 1);
    }

    void syncBoxWritesEveryChange()
    {
        EditedNote doc("old");
        editor->setSourceText("a");
        // Checking the box writes without waiting for the event loop, hence the plain QCOMPARE.
        // Later changes are written after a delay, so they need QTRY_COMPARE.
        editor->ui->cbSync->click(); // writes at once
        QCOMPARE(doc.ref->note()->text(), QString("a"));
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit(), "bc");
        QTRY_COMPARE(doc.ref->note()->text(), QString("abc"));
    }

    // A posted selection (a find) lets the next change go uncoloured, and only that one.
    void postedSelectionSuppressesOneColouring()
    {
        editor->setSourceText("ab cd");
        editor->postSelectRange(1, 4);
        // The end is exclusive: from 1 to 4 are the characters at 1, 2 and 3. The selection is
        // posted, so it has to be waited for.
        QTRY_COMPARE(edit()->textCursor().selectedText(), QString("b c"));
        QCOMPARE(edit()->textCursor().anchor(), 1);
        InvokeCounter counter;
        window->installEventFilter(&counter);
        // Delivers what loading and selecting have left in the queue; the count then starts at
        // zero and shows the typing alone.
        QCoreApplication::sendPostedEvents();
        counter.count = 0;
        // Drops the selection and goes to the end, so the "x" is added and replaces nothing.
        placeCursor(editor.get(), 5);
        QTest::keyClicks(edit(), "x");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.count, 0);
        // The suppression was used up by the "x", so this key must post exactly one deferred call
        // again.
        QTest::keyClicks(edit(), "y");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.count, 1);
        window->removeEventFilter(&counter);
    }

    // With the sync box checked, the change that a posted selection leaves uncoloured is written
    // back all the same: the first key typed over a find's match reaches the note.
    void syncAfterAPostedSelection()
    {
        EditedNote doc("ab cd");
        editor->setSourceText("ab cd");
        editor->ui->cbSync->click();
        editor->postSelectRange(1, 4);
        QTRY_COMPARE(edit()->textCursor().selectedText(), QString("b c"));
        // The key replaces the selected "b c", which turns "ab cd" into "axd". Skipping the
        // colouring must not skip the write-back with it.
        QTest::keyClicks(edit(), "x");
        QTRY_COMPARE(doc.ref->note()->text(), QString("axd"));
    }

    // The colouring pass keeps a selection made right after the text was loaded.
    void colouringKeepsTheSelection()
    {
        editor->setSourceText("\\<.bold:true>x");
        // With true the whole source is selected, with false the cursor goes to the end without a
        // selection.
        editor->focusSource(true);
        // Called directly instead of waiting for the posted pass, so the selection is checked
        // right after the colouring.
        editor->decorateSource();
        QCOMPARE(edit()->textCursor().selectedText(), edit()->toPlainText());
        editor->focusSource(false);
        editor->decorateSource();
        QVERIFY(!edit()->textCursor().hasSelection());
        QCOMPARE(cursorOf(editor.get()), edit()->toPlainText().length());
    }

    void completion_data()
    {
        // "after" and "cursor" describe the source once completion has run, and "rows" the
        // pop-up's entries joined by blanks. Empty rows mean that the pop-up ends up closed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("fonts");
        const QStringList fonts{"Arial", "Arimo"};
        // "bold:" and "border:" share just the "bo" already typed, so nothing is inserted and the
        // choice is left to the pop-up.
        QTest::newRow("two names") << "\\<.bo" << "\\<.bo" << 5 << "bold: border:" << fonts;
        QTest::newRow("one name: inserted, pop-up closed") << "\\<.bol" << "\\<.bold:" << 8 << "" << fonts;
        // The 9 characters typed, a blank and the 11 of the colour make 21; less the back offset
        // of 9 the cursor is at 12.
        QTest::newRow("after a word: blank first, then the one colour, the cursor its back offset before the end")
            << "\\<.color:" << "\\<.color: (0 0 0 255)" << 12 << "" << fonts;
        QTest::newRow("after a property: blank first") << "\\<.bold:true" << "\\<.bold:true " << 13
                                                       << "font: bold: italic: overline: underline: strike-out: size: "
                                                          "letter-spacing: row-spacing: word-spacing: margin: border: "
                                                          "padding: grid: color: bd-color: bk-color: bg-color:" << fonts;
        // The quotes take positions 9 and 10 after the blank, so the end is 11, and the back
        // offset of 1 gives 10.
        QTest::newRow("no family: an empty name, cursor between the quotes")
            << "\\<.font:" << "\\<.font: \"\"" << 10 << "" << QStringList();
        // The shared prefix is inserted; the one further pass finds nothing more to add.
        QTest::newRow("shared prefix") << "\\<.font:\"A" << "\\<.font:\"Ari" << 12 << "\"Arial\" \"Arimo\"" << fonts;
    }
    void completion()
    {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(QString, rows);
        QFETCH(QStringList, fonts);
        *editor->fontFamilies = fonts.toVector();
        editor->setSourceText(text);
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClick(edit(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(edit()->toPlainText(), after);
        QCOMPARE(cursorOf(editor.get()), cursor);
        // The insertion is done when the key returns, so text and cursor are compared at once, but
        // the closing may take a turn of the event loop.
        if (rows.isEmpty()) {
            QTRY_VERIFY(!editor->completeBox->isVisible());
            return;
        }
        QVERIFY(editor->completeBox->isVisible());
        QStringList shown;
        QStandardItemModel *model = editor->completeBox->model();
        for (int i = 0; i < model->rowCount(); ++i)
            shown << model->item(i)->text();
        QCOMPARE(shown.join(' '), rows);
        // The first row is current from the start, so Return works without an arrow key and one
        // Down reaches the second row.
        QCOMPARE(editor->completeBox->lvCodes->currentIndex().row(), 0);
        QVERIFY(editor->completeBox->closeOnDeactivation);
    }

    // Keys typed into the pop-up's list reach the source; Return inserts the chosen row.
    void popUpForwardsKeysAndInsertsTheChoice()
    {
        // No name begins with "bx", so the first completion has nothing to offer until Backspace
        // has removed the "x".
        editor->setSourceText("\\<.bx");
        placeCursor(editor.get(), 5);
        QTest::keyClick(edit(), Qt::Key_Slash, Qt::ControlModifier);
        QListView *list = editor->completeBox->lvCodes;
        QStandardItemModel *model = editor->completeBox->model();
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(edit()->toPlainText(), QString("\\<.b"));
        QTest::keyClick(list, Qt::Key_O);
        QCOMPARE(edit()->toPlainText(), QString("\\<.bo"));
        QCOMPARE(model->rowCount(), 2); // completion ran again after each key
        // The cursor now stands between "b" and "o", so Delete takes the "o" after it, where
        // Backspace would take the "b".
        placeCursor(editor.get(), 4);
        editor->applyCompletionKey(3, 4, QString(QChar(0x7f))); // Delete
        QCOMPARE(edit()->toPlainText(), QString("\\<.b"));
        // Brings the source back to "\<.bo", so that "bold:" and "border:" are both listed for the
        // choice below.
        editor->applyCompletionKey(3, 4, "o");
        QCOMPARE(model->rowCount(), 2);
        // Moves from "bold:" to "border:". Return then completes the "bo" already typed instead of
        // adding the whole name after it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(edit()->toPlainText(), QString("\\<.border:"));
        QTRY_VERIFY(!editor->completeBox->isVisible());
        QTest::keyClick(edit(), Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(editor->completeBox->isVisible());
        // Sent to the editor window and not to the list, so Escape has to close the pop-up from
        // there as well.
        QTest::keyClick(editor.get(), Qt::Key_Escape);
        QTRY_VERIFY(!editor->completeBox->isVisible());
    }

    void buttons()
    {
        editor->setSourceText("ab{cd");
        editor->ui->pbError->click();
        // The block opened at 2 is not closed, and the error is located where its brace is
        // missing, at the end, not where it was opened.
        QCOMPARE(cursorOf(editor.get()), 5);

        editor->setSourceText("{a}");
        editor->ui->pbFormat->click();
        QCOMPARE(edit()->toPlainText(), QString("{\na\\$\n}\n"));
        QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier); // one change
        QCOMPARE(edit()->toPlainText(), QString("{a}"));

        editor->setSourceText("ab{cd\\<.bold:true>ef}gh");
        placeCursor(editor.get(), 3);
        // From a plain cursor inside the block this first selects the run around it, "cd", and
        // switches the source to read-only navigation.
        editor->ui->pbUp->click();
        QVERIFY(edit()->navigating && edit()->isReadOnly());
        QCOMPARE(edit()->textCursor().selectedText(), QString("cd"));
        // Moves to the next piece of the same block, the whole tag from backslash to closing
        // bracket; the button after it goes back.
        editor->ui->pbPost->click();
        QCOMPARE(edit()->textCursor().selectedText(), QString("\\<.bold:true>"));
        editor->ui->pbPrev->click();
        QCOMPARE(edit()->textCursor().selectedText(), QString("cd"));
    }

    void ownerOfTheWindow()
    {
        OxTextUtil *util = OxTextUtil::instance();
        QCOMPARE(OxTextUtil::instance(), util);
        // This editor belongs to the shared owner and is not the one init() creates, so its state
        // is not renewed between tests.
        OxTextEditor *shared = util->editor;
        QCOMPARE(shared->parentWidget(), static_cast<QWidget *>(window.get()));
        QCOMPARE(shared->windowType(), Qt::Tool);
        util->showWindow(true);
        QVERIFY(shared->isVisible());
        shared->setSourceText("hello world");
        // Takes a start and an exclusive end, as postSelectRange() does, and the selection
        // likewise appears after a turn of the event loop.
        util->selectSource(6, 11);
        QTRY_COMPARE(shared->ui->plainTextEdit->textCursor().selectedText(), QString("world"));
        // Hides the window again, as the shared editor outlives this test.
        util->showWindow(false);
        QVERIFY(!shared->isVisible());
    }
};

QTEST_MAIN(TestOxTextEditor)
#include "tst_oxtexteditor.moc"
