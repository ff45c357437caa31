// The markup source editor's own edit history and its navigation by markup element.
#include "lang/text/oxplaintextedit.h"
#include "shell/ui/helpers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>
#include <memory>

namespace {

// An editor set up as the markup editor sets up its own: the document's undo off, the
// recording layout installed.
std::unique_ptr<OxPlainTextEdit> makeEdit()
{
    auto edit = std::make_unique<OxPlainTextEdit>();
    QTextDocument *document = edit->document();
    document->setUndoRedoEnabled(false);
    document->setDocumentLayout(new OxPlainTextDocumentLayout(document));
    edit->setDocument(document);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->resize(300, 200);
    return edit;
}

OxPlainTextDocumentLayout *historyOf(OxPlainTextEdit *edit)
{
    return dynamic_cast<OxPlainTextDocumentLayout *>(edit->document()->documentLayout());
}

void press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(w, key, mods); }

QString selectionOf(const QPlainTextEdit *edit)
{
    const QTextCursor c = edit->textCursor();
    return QString("%1-%2").arg(c.anchor()).arg(c.position());
}

// What the layout holds for the text: line count, widest line and the scroll ranges taken from
// them.
QString layoutState(QPlainTextEdit *edit)
{
    const QSizeF size = edit->document()->documentLayout()->documentSize();
    return QString("%1 %2 v%3 h%4")
        .arg(size.height())
        .arg(size.width())
        .arg(edit->verticalScrollBar()->maximum())
        .arg(edit->horizontalScrollBar()->maximum());
}

const char *const Markup = "ab{cd\\<.bold:true>ef}gh"; // ab 0-1, block 2-20 with cd 3-4, mark 5-17, ef 18-19

} // namespace

class TestOxPlainTextEdit : public QObject {
    Q_OBJECT
private slots:
    void keystrokesAreUndoneAndRedoneOneByOne()
    {
        auto edit = makeEdit();
        QTest::keyClicks(edit.get(), "abc");
        QCOMPARE(historyOf(edit.get())->edits.size(), 3);
        const QStringList undone{"ab", "a", ""};
        for (const QString &text : undone) {
            press(edit.get(), Qt::Key_Z);
            QCOMPARE(edit->toPlainText(), text);
        }
        press(edit.get(), Qt::Key_Z); // nothing left: no change
        QCOMPARE(edit->toPlainText(), QString());
        const QStringList redone{"a", "ab", "abc"};
        for (const QString &text : redone) {
            press(edit.get(), Qt::Key_Y);
            QCOMPARE(edit->toPlainText(), text);
            QCOMPARE(edit->textCursor().position(), text.length());
        }
        // A new change after an undo drops the redo tail.
        press(edit.get(), Qt::Key_Z);
        QTest::keyClicks(edit.get(), "x");
        QCOMPARE(edit->toPlainText(), QString("abx"));
        press(edit.get(), Qt::Key_Y);
        QCOMPARE(edit->toPlainText(), QString("abx"));
        press(edit.get(), Qt::Key_Z);
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("a"));
        QCOMPARE(edit->textCursor().position(), 1);
    }

    void removalsAndReplacementsComeBack()
    {
        auto edit = makeEdit();
        edit->setPlainText("first text\nline two");
        edit->setPlainText("another");
        press(edit.get(), Qt::Key_Z); // the whole replacement is one step
        QCOMPARE(edit->toPlainText(), QString("first text\nline two"));
        QTextCursor c = edit->textCursor();
        c.setPosition(2);
        c.setPosition(8, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
        press(edit.get(), Qt::Key_Backspace, Qt::NoModifier);
        QCOMPARE(edit->toPlainText(), QString("fixt\nline two"));
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("first text\nline two"));
        QCOMPARE(edit->textCursor().position(), 8);
        press(edit.get(), Qt::Key_Y);
        QCOMPARE(edit->toPlainText(), QString("fixt\nline two"));
    }

    void nothingToUndoOrRedo()
    {
        auto edit = makeEdit();
        int calls = 0;
        const auto count = [&calls](QString &, int) { ++calls; };
        QVERIFY(!undoEdit(historyOf(edit.get()), count));
        QVERIFY(!redoEdit(historyOf(edit.get()), count));
        QCOMPARE(calls, 0);
    }

    // Replays go through the base layout like any change: the lines, the scroll range and the
    // widest line are those of a fresh editor holding the same text.
    void layoutFollowsReplays()
    {
        auto edit = makeEdit();
        edit->show();
        QString many;
        for (int i = 0; i < 60; ++i)
            many += QString("line %1 %2\n").arg(i).arg(QString(i, QLatin1Char('w')));
        edit->setPlainText("short");
        edit->setPlainText(many);
        const auto compareWithFresh = [&edit] {
            auto fresh = makeEdit();
            fresh->show();
            fresh->setPlainText(edit->toPlainText());
            fresh->setTextCursor(edit->textCursor());
            QCOMPARE(layoutState(edit.get()), layoutState(fresh.get()));
            edit->setCursorWidth(0); // the caret blinks in the focused one only
            fresh->setCursorWidth(0);
            QCOMPARE(edit->viewport()->grab().toImage(), fresh->viewport()->grab().toImage());
            edit->setCursorWidth(1);
        };
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("short"));
        compareWithFresh();
        press(edit.get(), Qt::Key_Y);
        QCOMPARE(edit->toPlainText(), many);
        edit->moveCursor(QTextCursor::Start); // both views show the top
        compareWithFresh();
    }

    void navigationMode()
    {
        auto edit = makeEdit();
        edit->setPlainText(Markup);
        QTextCursor c = edit->textCursor();
        c.setPosition(3);
        edit->setTextCursor(c);

        press(edit.get(), Qt::Key_Up);
        QVERIFY(edit->navigating);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(selectionOf(edit.get()), QString("3-5"));
        QTest::keyClicks(edit.get(), "x"); // inserts nothing, stays
        QCOMPARE(edit->toPlainText(), QString(Markup));
        QVERIFY(edit->navigating);
        QCOMPARE(selectionOf(edit.get()), QString("3-5"));
        press(edit.get(), Qt::Key_Right);
        QCOMPARE(selectionOf(edit.get()), QString("5-18"));
        press(edit.get(), Qt::Key_Right);
        QCOMPARE(selectionOf(edit.get()), QString("18-20"));
        press(edit.get(), Qt::Key_Left);
        QCOMPARE(selectionOf(edit.get()), QString("5-18"));
        press(edit.get(), Qt::Key_Up);
        QCOMPARE(selectionOf(edit.get()), QString("2-21"));
        press(edit.get(), Qt::Key_Up, Qt::ShiftModifier); // changes nothing
        QVERIFY(edit->navigating);
        press(edit.get(), Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!edit->navigating);
        QVERIFY(!edit->isReadOnly());
        QTest::keyClicks(edit.get(), "x");
        QCOMPARE(edit->toPlainText().count('x'), 1);
    }

    void arrowsWithoutControlLeaveNavigation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier);
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier);
        QTest::newRow("ctrl+shift+left") << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void arrowsWithoutControlLeaveNavigation()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        auto edit = makeEdit();
        edit->setPlainText(Markup);
        selectEnclosingElement(edit.get());
        QVERIFY(edit->navigating && edit->isReadOnly());
        press(edit.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QVERIFY(!edit->navigating);
        QVERIFY(!edit->isReadOnly());
    }

    // The right-click menu's "撤消" and "重做" are the history's Ctrl+Z and Ctrl+Y: enabled exactly
    // when those keys change something, showing those keys, and doing what they do.
    void contextMenuUndoAndRedo_data()
    {
        QTest::addColumn<int>("undos");     // Ctrl+Z pressed after typing "abc"
        QTest::addColumn<QString>("entry"); // the entry triggered
        QTest::addColumn<bool>("undoOn");
        QTest::addColumn<bool>("redoOn");
        QTest::addColumn<QString>("after");
        QTest::newRow("typed: undo") << 0 << "edit-undo" << true << false << "ab";
        QTest::newRow("one undone: redo") << 1 << "edit-redo" << true << true << "abc";
        QTest::newRow("all undone: redo") << 3 << "edit-redo" << false << true << "a";
        QTest::newRow("all undone: undo does nothing") << 3 << "edit-undo" << false << true << "";
    }
    void contextMenuUndoAndRedo()
    {
        QFETCH(int, undos);
        QFETCH(QString, entry);
        QFETCH(bool, undoOn);
        QFETCH(bool, redoOn);
        QFETCH(QString, after);
        auto edit = makeEdit();
        QTest::keyClicks(edit.get(), "abc");
        for (int i = 0; i < undos; ++i)
            press(edit.get(), Qt::Key_Z);
        QMap<QString, QString> texts;
        QMap<QString, bool> enabled;
        setExecMenuHook([&](QMenu *menu, const QPoint &) -> QAction * {
            for (const char *name : {"edit-undo", "edit-redo"}) {
                if (QAction *a = menu->findChild<QAction *>(QLatin1String(name))) {
                    texts[name] = a->text();
                    enabled[name] = a->isEnabled();
                }
            }
            QAction *chosen = menu->findChild<QAction *>(entry);
            // a greyed entry cannot be chosen
            if (chosen && chosen->isEnabled())
                chosen->trigger();
            return chosen;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit->viewport(), &event);
        setExecMenuHook(nullptr);
        QVERIFY2(texts.size() == 2, "the menu has no undo and redo entries");
        QVERIFY2(texts["edit-undo"].endsWith("\tCtrl+Z"), qPrintable(texts["edit-undo"]));
        QVERIFY2(texts["edit-redo"].endsWith("\tCtrl+Y"), qPrintable(texts["edit-redo"]));
        QCOMPARE(enabled["edit-undo"], undoOn);
        QCOMPARE(enabled["edit-redo"], redoOn);
        QCOMPARE(edit->toPlainText(), after);
    }

    // Texts of the note the editor only followed are one step, joined with the one before when
    // that one was followed too: one undo goes back to what was typed.
    void followedTextsAreOneStep()
    {
        auto edit = makeEdit();
        edit->setPlainText("size: 20");
        historyOf(edit.get())->restart();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit.get(), "XY");
        const auto follow = [&edit](const QString &text) {
            OxPlainTextDocumentLayout *history = historyOf(edit.get());
            const int mark = history->current;
            const QString before = edit->toPlainText();
            edit->setPlainText(text);
            history->joinFollowed(mark, before);
        };
        follow("size: 30");
        follow("size: 20");
        QCOMPARE(historyOf(edit.get())->edits.size(), 3);
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("size: 20XY"));
        press(edit.get(), Qt::Key_Y);
        QCOMPARE(edit->toPlainText(), QString("size: 20"));
        // typed again: a later text followed is a step of its own
        QTest::keyClicks(edit.get(), "Z");
        follow("other");
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("size: 20Z"));
        press(edit.get(), Qt::Key_Y);
        QCOMPARE(edit->toPlainText(), QString("other"));
        // followed back to the typing itself: nothing of the followed texts is left to undo
        follow("size: 20Z");
        press(edit.get(), Qt::Key_Z);
        QCOMPARE(edit->toPlainText(), QString("size: 20"));
    }

    void controlLeftOutsideNavigationMovesByWord()
    {
        auto edit = makeEdit();
        edit->setPlainText("one two");
        edit->moveCursor(QTextCursor::End);
        press(edit.get(), Qt::Key_Left);
        QVERIFY(!edit->navigating);
        QVERIFY(!edit->textCursor().hasSelection());
        QCOMPARE(edit->textCursor().position(), 4);
    }
};

QTEST_MAIN(TestOxPlainTextEdit)
#include "tst_oxplaintextedit.moc"
