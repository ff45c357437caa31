// Editing a markup note from the canvas: the markup editor shows the note's source, the note is
// the document's edited note with a frame on the canvas, which presses end it, and its end by
// OnFinishEditNote that neither commits nor rolls back and leaves the window open; typing not
// written back is written back when the window goes or another note comes into it.
#include "editing/editoxtextnote.h"

#include <QPlainTextEdit>
#include <QtTest>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "lang/text/oxplaintextedit.h"
#include "lang/text/oxtexteditor.h"
#include "editingtest.h"

using namespace canvastest;
using namespace editingtest;
using namespace windowtest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

bool editing() { return editOxTextNoteState()->editing; }

} // namespace

class TestEditOxTextNote : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    FrameParts parts;
    Canvas *c = nullptr;
    NoteRef *note = nullptr;

    void start()
    {
        setView(100, 0, 0);
        note = c->noteAt(60, 120, 160, 50, "{b 粗体}");
        note->setTextMode(1);
        registerElementsOf(*c);
        OnStartEditOxTextNote::fire(window, note, false);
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
        MainWindow::setParts(&parts);
        window = openWindow();
        QVERIFY(window);
        registerEditOxTextNote();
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
};

QTEST_MAIN(TestEditOxTextNote)
#include "tst_editoxtextnote.moc"
