// Editing a markup note from the canvas: the markup editor shows the note's source, the note is
// the document's edited note with a frame on the canvas, which presses end it, and its end by
// OnFinishEditNote that neither commits nor rolls back and leaves the window open; typing not
// written back is written back when the window goes or another note comes into it, and before
// the document is saved, closed or replaced; only typing is written back, and a change of the
// note made elsewhere is followed, or asked about when typing would replace it. The window is its
// note's until it is closed: its Ctrl+S writes there also after the edit ended, a command gets
// the typing written first, and the window goes with its note or document. The source has the
// keyboard once a note is opened (a new note's text selected), and the document's undo steps the
// document while a markup note is open.
#include "editing/editoxtextnote.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/doctracking.h"
#include "editing/deletenote.h"
#include "editing/undoredo.h"
#include "lang/text/oxplaintextedit.h"
#include "lang/text/oxtexteditor.h"
#include "editingtest.h"

using namespace canvastest;
using namespace editingtest;
using namespace windowtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::framework::OnNewDocAction;
using com::vorlen::pinwell::ui::framework::OnOpenDocAction;
using com::vorlen::pinwell::ui::framework::OnSaveAsDocAction;
using com::vorlen::pinwell::ui::framework::OnSaveDocAction;
using com::vorlen::pinwell::ui::framework::OnStartAction;
using com::vorlen::utils::belongsToDocument;
using com::vorlen::utils::selectElement;

namespace {

bool editing() { return editOxTextNoteState()->editing; }

// The window's close asks while the configuration says the document is modified, as the
// program's assembly has it.
struct Parts : FrameParts {
    bool documentModified() override { return view()->modified(); }
};

// The text of the only note of a saved document; "unreadable" when it cannot be read.
QString savedNoteText(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path) || SingleDocUtil::currentDocument()->noteRefList()->count() != 1)
        return QStringLiteral("unreadable");
    return SingleDocUtil::currentDocument()->noteRefList()->at(0)->note()->text();
}

} // namespace

class TestEditOxTextNote : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    Parts parts;
    Canvas *c = nullptr;
    NoteRef *note = nullptr;
    QTemporaryDir dir;

    void start(const QString &text = QStringLiteral("{b 粗体}"), bool selectAll = false)
    {
        setView(100, 0, 0);
        note = c->noteAt(60, 120, 160, 50, text);
        note->setTextMode(1);
        registerElementsOf(*c);
        OnStartEditOxTextNote::fire(window, note, selectAll);
    }
    OxTextEditor *editor() { return OxTextUtil::instance()->editor; }
    QPlainTextEdit *source() { return editor()->ui->plainTextEdit; }
    void typeAtTheEnd(const QString &text)
    {
        source()->moveCursor(QTextCursor::End);
        QTest::keyClicks(source(), text);
    }
    void closeEditor()
    {
        editor()->close();
        // the window's close waits one turn of the event loop
        QCoreApplication::sendPostedEvents(editor(), DeferredCloseEventType);
        QVERIFY(!editor()->isVisible());
    }
    // The colouring passes that loading and typing posted, which would start timers that outlive
    // the test once a deferred call is run.
    void dropPendingColouring() { QCoreApplication::removePostedEvents(nullptr, ToInvokeEvent::TypeId); }
    // The document's changes marked and reported as the program's listener does.
    void trackChanges()
    {
        MainWindow *w = window;
        c->util.setListener([w](com::vorlen::doc::NewDocumentElement *e, com::vorlen::doc::OperationType type) {
            com::vorlen::pinwell::doc::markDocumentChanged(w, e, type);
        });
    }
    // The frame's colour on its left side, halfway down.
    QColor frameSide()
    {
        const QImage shot = window->grab().toImage();
        return shot.pixelColor(note->bound()->left - 2, note->bound()->top + note->bound()->height / 2);
    }
    QColor frameColour() const
    {
        const SingleDocProps *p = c->root->props();
        const std::unique_ptr<QColor> blend(blendColors(*p->textColor(), 0.3, *p->backgroundColor(), 0.7));
        return *blend;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MainWindow::setParts(&parts);
        window = openWindow();
        QVERIFY(window);
        registerEditOxTextNote();
        com::vorlen::pinwell::ui::registerNewDoc();
        com::vorlen::pinwell::ui::registerLoadDoc();
        com::vorlen::pinwell::ui::registerSaveDoc();
        com::vorlen::pinwell::ui::registerSaveAsDoc();
        com::vorlen::pinwell::ui::basic::registerPaintMain();
        com::vorlen::pinwell::AppStart::fire();
    }
    void cleanupTestCase()
    {
        closeWindow(window);
        MainWindow::setParts(nullptr);
    }
    void init() { c = new Canvas; }
    void cleanup()
    {
        if (editing())
            OnFinishEditNote::fire(window);
        OxTextUtil::instance()->showWindow(false);
        editor()->ui->cbSync->setChecked(false);
        setDialogAnswerHook(nullptr);
        SingleDocUtil::instance()->setListener(nullptr);
        view()->setModified(false);
        view()->setLastFile(QString());
        delete c;
        c = nullptr;
    }

    void showsTheSource()
    {
        start();
        QVERIFY(editing());
        QCOMPARE(c->root->editingNoteRef(), note);
        OxTextEditor *editor = OxTextUtil::instance()->editor;
        QCOMPARE(editor->ui->plainTextEdit->toPlainText(), QString("{b 粗体}"));
        QVERIFY(editor->isVisible());
        QCOMPARE(frameSide(), frameColour());
    }

    // Only a left press outside the note ends the edit; the frame goes with it, the window stays.
    void presses_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("ends");
        QTest::newRow("left outside") << int(Qt::LeftButton) << false << true;
        QTest::newRow("left inside") << int(Qt::LeftButton) << true << false;
        QTest::newRow("right outside") << int(Qt::RightButton) << false << false;
        QTest::newRow("middle outside") << int(Qt::MiddleButton) << false << false;
    }
    void presses()
    {
        QFETCH(int, button);
        QFETCH(bool, inside);
        QFETCH(bool, ends);
        start();
        const QPoint p = inside ? QPoint(note->bound()->left + note->bound()->width, note->bound()->top) : QPoint(20, 20);
        const auto b = Qt::MouseButton(button);
        sendMouse(window, QEvent::MouseButtonPress, p.x(), p.y(), b, b);
        sendMouse(window, QEvent::MouseButtonRelease, p.x(), p.y(), b, Qt::NoButton);
        QCOMPARE(editing(), !ends);
        QCOMPARE(c->root->editingNoteRef() == nullptr, ends);
        QCOMPARE(frameSide() == frameColour(), !ends);
        QVERIFY(OxTextUtil::instance()->editor->isVisible());
    }

    // Saving (or anything else firing OnFinishEditNote) ends the edit; nothing is committed or
    // rolled back, and the next start takes another note.
    void finishEndsIt()
    {
        start();
        const int steps = c->util.undoList.size();
        OnFinishEditNote::fire(window);
        QVERIFY(!editing());
        QVERIFY(!c->root->editingNoteRef());
        QCOMPARE(c->util.undoList.size(), steps);
        QVERIFY(OxTextUtil::instance()->editor->isVisible());
        QVERIFY(frameSide() != frameColour());
        NoteRef *other = c->noteAt(300, 200, 100, 40, "{i 斜体}");
        registerElementsOf(*c);
        OnStartEditOxTextNote::fire(window, other, false);
        QCOMPARE(c->root->editingNoteRef(), other);
        QCOMPARE(OxTextUtil::instance()->editor->ui->plainTextEdit->toPlainText(), QString("{i 斜体}"));
    }

    // What was typed and not written back is written back, as one undo step, when the window is
    // closed or hidden or another note is opened in it, also after the edit ended; nothing typed,
    // no step.
    void typingIsWrittenBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then");
        QTest::newRow("closed") << "new" << "close";
        QTest::newRow("hidden") << "new" << "hide";
        QTest::newRow("another note opened") << "new" << "other";
        QTest::newRow("another note opened after a press outside") << "new" << "press, other";
        QTest::newRow("closed after a press outside") << "new" << "press, close";
        QTest::newRow("nothing typed, closed") << "" << "close";
        QTest::newRow("nothing typed, another note opened") << "" << "other";
    }
    void typingIsWrittenBack()
    {
        QFETCH(QString, typed);
        QFETCH(QString, then);
        start();
        OxTextEditor *editor = OxTextUtil::instance()->editor;
        editor->ui->plainTextEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->ui->plainTextEdit, typed);
        const int steps = c->util.undoList.size();
        if (then.startsWith("press")) {
            sendMouse(window, QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
            sendMouse(window, QEvent::MouseButtonRelease, 20, 20, Qt::LeftButton, Qt::NoButton);
            QVERIFY(!editing());
        }
        if (then.endsWith("close")) {
            editor->close();
            // the window's close waits one turn of the event loop
            QCoreApplication::sendPostedEvents(editor, DeferredCloseEventType);
            QVERIFY(!editor->isVisible());
        } else if (then.endsWith("hide")) {
            OxTextUtil::instance()->showWindow(false);
        }
        // without its window the note is no longer edited
        if (then.endsWith("close") || then.endsWith("hide"))
            QVERIFY(!editing() && !c->root->editingNoteRef());
        NoteRef *other = nullptr;
        if (then.endsWith("other")) {
            if (editing())
                OnFinishEditNote::fire(window);
            other = c->noteAt(300, 200, 100, 40, "{i 斜体}");
            registerElementsOf(*c);
            OnStartEditOxTextNote::fire(window, other, false);
            QCOMPARE(editor->ui->plainTextEdit->toPlainText(), QString("{i 斜体}"));
        }
        QCOMPARE(note->note()->text(), "{b 粗体}" + typed);
        QCOMPARE(c->util.undoList.size() - steps, typed.isEmpty() ? 0 : 1);
        if (other)
            QCOMPARE(other->note()->text(), QString("{i 斜体}"));
        if (!typed.isEmpty()) {
            c->util.undo();
            QCOMPARE(note->note()->text(), QString("{b 粗体}"));
        }
    }

    // The editor's write-back goes into the edited note as one undo step.
    void writesBack()
    {
        start();
        OxTextEditor *editor = OxTextUtil::instance()->editor;
        editor->setSourceText(QStringLiteral("{b 新}"));
        const int steps = c->util.undoList.size();
        editor->applyToNote();
        QCOMPARE(note->note()->text(), QString("{b 新}"));
        QCOMPARE(c->util.undoList.size(), steps + 1);
        QVERIFY(editing());
    }

    // Typing the note does not have is held: the title hears of it when it starts and when it
    // stops (erased, written back); a note opened without typing holds nothing, CR LF breaks and
    // all.
    void heldTyping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("held");
        QTest::newRow("typed") << "{b 粗体}" << "x" << "" << true;
        QTest::newRow("typed and erased") << "{b 粗体}" << "x" << "erase" << false;
        QTest::newRow("typed and written back") << "{b 粗体}" << "x" << "ctrl+s" << false;
        QTest::newRow("nothing typed") << "{b 粗体}" << "" << "" << false;
        QTest::newRow("nothing typed, CR LF breaks") << "{b 一}\r\n{i 二}\r\n" << "" << "" << false;
    }
    void heldTyping()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, then);
        QFETCH(bool, held);
        QList<bool> heard;
        Subscriptions listening;
        listening.listen(com::vorlen::pinwell::ui::OnUpdateCurrentDocument::create(
            [&heard](MainWindow *, bool modified) { heard << modified; }));
        start(text);
        typeAtTheEnd(typed);
        if (!typed.isEmpty())
            QCOMPARE(heard, QList<bool>{true});
        if (then == "erase")
            QTest::keyClick(source(), Qt::Key_Backspace);
        else if (then == "ctrl+s")
            QTest::keyClick(source(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor()->holdsTyping(), held);
        QCOMPARE(typingHeld(), held);
        QCOMPARE(heard.isEmpty() ? false : heard.last(), held);
    }

    // Whatever saves, closes or replaces the document writes the typing in first, as one undo
    // step: the question about unsaved changes covers it, and "保存" saves it.
    void typingGoesInBeforeTheDocument_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("window closed") << "close" << true << "";
        QTest::newRow("保存") << "save" << false << "";
        QTest::newRow("另存") << "save as" << false << "as.draft";
        QTest::newRow("新建") << "new" << true << "";
        QTest::newRow("打开") << "open" << true << "";
    }
    void typingGoesInBeforeTheDocument()
    {
        QFETCH(QString, action);
        QFETCH(bool, asked);
        QFETCH(QString, savedAs);
        const QString other = dir.filePath("other.draft");
        QVERIFY(c->util.save(other));
        const QString file = dir.filePath(action + ".draft");
        QFile::remove(file);
        view()->setLastFile(file);
        trackChanges();
        start();
        typeAtTheEnd(" x");
        QStringList questions;
        QString textWhenAsked;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            questions << r.text;
            if (r.kind == DialogRequest::SaveFile)
                return dir.filePath(savedAs);
            textWhenAsked = note->note()->text();
            return 0; // "保存"
        });
        const int steps = c->util.undoList.size();
        dropPendingColouring();
        if (action == "close") {
            QCloseEvent event;
            QCoreApplication::sendEvent(window, &event);
            QVERIFY(event.isAccepted());
        } else if (action == "save") {
            OnSaveDocAction::fire(window);
        } else if (action == "save as") {
            OnSaveAsDocAction::fire(window);
        } else if (action == "new") {
            OnNewDocAction::fire(window);
        } else {
            OnOpenDocAction::fire(window, other);
        }
        setDialogAnswerHook(nullptr);
        // the editor does not stay on a note of a document that is gone, once it is replaced
        if (action == "new" || action == "open")
            QTRY_VERIFY(!editor()->isVisible());
        else
            QVERIFY(editor()->isVisible());
        if (asked) {
            QCOMPARE(questions, QStringList{"数据未保存，是否放弃？"});
            QCOMPARE(textWhenAsked, QString("{b 粗体} x"));
        } else {
            QCOMPARE(questions.size(), savedAs.isEmpty() ? 0 : 1);
        }
        QVERIFY(!typingHeld());
        if (action == "close" || action.startsWith("save")) {
            QCOMPARE(c->util.undoList.size(), steps + 1);
            c->util.undo();
            QCOMPARE(note->note()->text(), QString("{b 粗体}"));
        }
        QCOMPARE(savedNoteText(savedAs.isEmpty() ? file : dir.filePath(savedAs)), QString("{b 粗体} x"));
    }

    // A change of the note made elsewhere: without typing the editor shows it at once and closing
    // writes nothing; with typing the editor keeps it, and closing asks before it replaces the
    // newer text: "是" writes the typing, "否" keeps the newer text and shows it. The document's
    // undo of a write-back is such a change too.
    void changedElsewhere_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");
        QTest::newRow("no typing") << "" << "replaced" << QVariant() << "{i 新}" << "{i 新}";
        QTest::newRow("typing, 是") << " x" << "replaced" << QVariant(true) << "{b 粗体} x" << "{b 粗体} x";
        QTest::newRow("typing, 否") << " x" << "replaced" << QVariant(false) << "{b 粗体} x" << "{i 新}";
        QTest::newRow("write-back undone") << " x" << "written and undone" << QVariant() << "{b 粗体}"
                                           << "{b 粗体}";
    }
    void changedElsewhere()
    {
        QFETCH(QString, typed);
        QFETCH(QString, change);
        QFETCH(QVariant, answer);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        trackChanges();
        start();
        typeAtTheEnd(typed);
        if (change == "replaced") {
            note->note()->modifyText("{i 新}");
            c->util.commit();
        } else {
            QTest::keyClick(source(), Qt::Key_S, Qt::ControlModifier);
            c->util.undo();
        }
        QCOMPARE(source()->toPlainText(), shown);
        QStringList questions;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            questions << r.text;
            return answer;
        });
        const int steps = c->util.undoList.size();
        editor()->close();
        QCoreApplication::sendPostedEvents(editor(), DeferredCloseEventType);
        setDialogAnswerHook(nullptr);
        QCOMPARE(questions, answer.isValid() ? QStringList{"记录已在别处修改，是否用标记编辑器中的文本替换？"} : QStringList());
        QCOMPARE(note->note()->text(), kept);
        QCOMPARE(source()->toPlainText(), kept);
        QCOMPARE(c->util.undoList.size(), steps + (answer.toBool() ? 1 : 0));
        QVERIFY(!typingHeld());
        // "否" keeps the window open on its note (below)
        QCOMPARE(editor()->isVisible(), answer.isValid() && !answer.toBool());
    }

    // "否" to that question keeps the typing in the editor, one Ctrl+Z away, whatever asked it:
    // the close, another note opened, the main window closed, "新建" and "打开" do not happen (and
    // ask nothing more), and the editor, still its note's, shows the newer text; its Ctrl+Z
    // brings the typing back and its Ctrl+S writes it.
    void keptTypingStopsWhatWouldTakeIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("editor closed") << "close";
        QTest::newRow("another note opened") << "other";
        QTest::newRow("main window closed") << "quit";
        QTest::newRow("新建") << "new";
        QTest::newRow("新建 in the menu, which asks as it starts") << "menu new";
        QTest::newRow("打开") << "open";
    }
    void keptTypingStopsWhatWouldTakeIt()
    {
        QFETCH(QString, action);
        const QString otherFile = dir.filePath("kept-other.draft");
        QVERIFY(c->util.save(otherFile));
        trackChanges();
        start();
        NoteRef *other = c->noteAt(300, 200, 100, 40, "{i 另}");
        registerElementsOf(*c);
        typeAtTheEnd(" x");
        note->note()->modifyText("{i 新}");
        c->util.commit();
        QStringList questions;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            questions << r.text;
            return r.kind == DialogRequest::YesNo ? QVariant(false) : QVariant(1);
        });
        dropPendingColouring();
        if (action == "close") {
            editor()->close();
            QCoreApplication::sendPostedEvents(editor(), DeferredCloseEventType);
        } else if (action == "other") {
            // a press outside ends the frame first, as the first click of a double click does
            OnFinishEditNote::fire(window);
            OnStartEditOxTextNote::fire(window, other, false);
        } else if (action == "quit") {
            QCloseEvent event;
            QCoreApplication::sendEvent(window, &event);
            QVERIFY(!event.isAccepted());
        } else if (action == "new") {
            OnNewDocAction::fire(window);
        } else if (action == "menu new") {
            OnStartAction::fire(QString());
            OnNewDocAction::fire(window);
        } else {
            OnOpenDocAction::fire(window, otherFile);
        }
        setDialogAnswerHook(nullptr);
        QCOMPARE(questions, QStringList{"记录已在别处修改，是否用标记编辑器中的文本替换？"});
        QCOMPARE(SingleDocUtil::currentDocument(), c->root);
        QVERIFY(editor()->isVisible());
        QCOMPARE(source()->toPlainText(), QString("{i 新}"));
        QCOMPARE(note->note()->text(), QString("{i 新}"));
        QCOMPARE(other->note()->text(), QString("{i 另}"));
        QVERIFY(!typingHeld());
        QTest::keyClick(source(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(source()->toPlainText(), QString("{b 粗体} x"));
        QVERIFY(typingHeld());
        // the newer text is what the editor took back from: no question now
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            questions << r.text;
            return QVariant(false);
        });
        QTest::keyClick(source(), Qt::Key_S, Qt::ControlModifier);
        setDialogAnswerHook(nullptr);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(note->note()->text(), QString("{b 粗体} x"));
        QCOMPARE(other->note()->text(), QString("{i 另}"));
        QVERIFY(!typingHeld());
    }

    // Opening a note and leaving it without typing writes nothing, whatever takes the editor
    // away: its CR LF breaks stay, nothing is marked changed, no undo step.
    void nothingTypedWritesNothing_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("closed") << "close";
        QTest::newRow("Ctrl+S") << "ctrl+s";
        QTest::newRow("同步 on") << "sync";
        QTest::newRow("another note opened") << "other";
    }
    void nothingTypedWritesNothing()
    {
        QFETCH(QString, then);
        const QString text = "{b 一}\r\n{i 二}\r\n";
        trackChanges();
        start(text);
        QCOMPARE(source()->toPlainText(), QString("{b 一}\n{i 二}\n"));
        const int steps = c->util.undoList.size();
        if (then == "close") {
            closeEditor();
        } else if (then == "ctrl+s") {
            QTest::keyClick(source(), Qt::Key_S, Qt::ControlModifier);
        } else if (then == "sync") {
            editor()->ui->cbSync->click();
            // the colouring pass writes too while the box is checked
            editor()->decorateSource();
        } else {
            NoteRef *other = c->noteAt(300, 200, 100, 40, "{i 斜体}");
            registerElementsOf(*c);
            OnFinishEditNote::fire(window);
            OnStartEditOxTextNote::fire(window, other, false);
        }
        QCOMPARE(note->note()->text(), text);
        QCOMPARE(c->util.undoList.size(), steps);
        QVERIFY(!view()->modified());
    }

    // The typing is its note's: the editor's Ctrl+S writes it there after the edit ended, also
    // while another note is edited in place meanwhile, which gets none of it.
    void typingStaysWithItsNote()
    {
        start();
        typeAtTheEnd(" x");
        sendMouse(window, QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseButtonRelease, 20, 20, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!editing());
        NoteRef *plain = c->noteAt(300, 200, 100, 40, "plain");
        registerElementsOf(*c);
        c->root->modifyEditingNoteRef(plain);
        const int steps = c->util.undoList.size();
        QTest::keyClick(source(), Qt::Key_S, Qt::ControlModifier);
        c->root->modifyEditingNoteRef(nullptr);
        QCOMPARE(plain->note()->text(), QString("plain"));
        QCOMPARE(note->note()->text(), QString("{b 粗体} x"));
        QCOMPARE(c->util.undoList.size(), steps + 1);
        QVERIFY(!typingHeld());
        typeAtTheEnd("y");
        editor()->ui->cbSync->click();
        QCOMPARE(note->note()->text(), QString("{b 粗体} xy"));
        closeEditor();
        QCOMPARE(note->note()->text(), QString("{b 粗体} xy"));
        // closed, it belongs to no note: typing there goes nowhere
        QVERIFY(!source()->isEnabled());
        QVERIFY(!editor()->holdsTyping());
    }

    // Opening a note gives the source the keyboard: a new note's text selected, so that typing
    // replaces it (also once the colouring pass ran), else the cursor at the end.
    void keyboardGoesToTheSource_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::newRow("new note") << true << "abc";
        QTest::newRow("note opened") << false << "{b 粗体}abc";
    }
    void keyboardGoesToTheSource()
    {
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        // the source had the keyboard elsewhere before, as after a click into an earlier note
        editor()->ui->cbSync->setFocus();
        start(QStringLiteral("{b 粗体}"), selectAll);
        QCOMPARE(editor()->focusWidget(), static_cast<QWidget *>(source()));
        editor()->decorateSource();
        QTest::keyClicks(source(), "abc");
        QCOMPARE(source()->toPlainText(), typed);
    }

    // A menu command or shortcut gets the typing written into the note first, as its own undo
    // step (bisecting, which goes on with an edit in place, does not); so does deleting, whose
    // undo brings the note back as it was shown.
    void commandsGetTheTypingFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("menu command") << "" << "{b 粗体} x";
        QTest::newRow("bisecting") << "BisectionNote" << "{b 粗体}";
        QTest::newRow("deleted") << "delete" << "{b 粗体} x";
    }
    void commandsGetTheTypingFirst()
    {
        QFETCH(QString, command);
        QFETCH(QString, text);
        trackChanges();
        start();
        typeAtTheEnd(" x");
        const int steps = c->util.undoList.size();
        if (command == "delete") {
            selectElement(note);
            dropPendingColouring();
            deleteSelection(window);
            QVERIFY(!belongsToDocument(note));
            QCOMPARE(c->util.undoList.size(), steps + 2);
            // its editor goes with it, once the deletion is over
            QVERIFY(editor()->isVisible());
            QTRY_VERIFY(!editor()->isVisible());
            c->util.undo();
            // undo makes the note anew
            QCOMPARE(c->root->noteRefList()->count(), 1);
            note = c->root->noteRefList()->at(0);
        } else {
            OnStartAction::fire(command);
        }
        QCOMPARE(note->note()->text(), text);
        QCOMPARE(typingHeld(), text == "{b 粗体}");
    }

    // While a markup note is open in its editor the document's undo and redo step the document:
    // the typing went in as the last change, and undo takes it back (the editor follows).
    void documentUndoWhileTheEditorIsOpen()
    {
        trackChanges();
        start();
        typeAtTheEnd(" x");
        com::vorlen::pinwell::ui::basic::undoAction(window);
        QCOMPARE(note->note()->text(), QString("{b 粗体}"));
        QCOMPARE(source()->toPlainText(), QString("{b 粗体}"));
        QVERIFY(editing());
        QVERIFY(!typingHeld());
        com::vorlen::pinwell::ui::basic::redoAction(window);
        QCOMPARE(note->note()->text(), QString("{b 粗体} x"));
        QCOMPARE(source()->toPlainText(), QString("{b 粗体} x"));
        // the editor's own undo brings the typing back that the document's undo took
        com::vorlen::pinwell::ui::basic::undoAction(window);
        QTest::keyClick(source(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(source()->toPlainText(), QString("{b 粗体} x"));
        QVERIFY(typingHeld());
        // the note is edited apart from the document: auto-save need not wait for it
        QVERIFY(noteEditedApart());
        OnFinishEditNote::fire(window);
        QVERIFY(!noteEditedApart());
    }
};

QTEST_MAIN(TestEditOxTextNote)
#include "tst_editoxtextnote.moc"
