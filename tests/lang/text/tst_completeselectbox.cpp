// The completion pop-up on its own, with an owner that only records what the pop-up hands it:
// which keys become choices, which are forwarded, which close the list and which reach it.
#include "lang/text/completeselectbox.h"

#include "lang/text/oxtexteditor.h"

#include <QInputMethodEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QtTest>
#include <memory>

namespace {

// Stands in for the editor and turns each callback into one line, such as "insert 3 5 1 \<.box"
// for start, caret, offset and text. Comparing the whole list therefore also catches an extra
// call. The text is filled in last, so a percent sign in it cannot be taken for a placeholder.
class RecordingOwner : public OxTextEditor {
public:
    QStringList calls;
    void insertCompletion(int start, int caret, int offset, const QString &text) override
    {
        calls << QStringLiteral("insert %1 %2 %3 %4").arg(start).arg(caret).arg(offset).arg(text);
    }
    void applyCompletionKey(int start, int caret, const QString &text) override
    {
        calls << QStringLiteral("key %1 %2 %3").arg(start).arg(caret).arg(text);
    }
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no recorded
// call or open pop-up carries over to the next.
class TestCompleteSelectBox : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingOwner> owner;
    std::unique_ptr<CompleteSelectBox> box;

    // Shown with two candidates, as the owner shows it.
    void open(const QVector<QString> &texts = {"\\<.bold", "\\<.box"}, const QVector<int> &offsets = {0, 1})
    {
        // setCandidates() appends, so a second open() without this would show the old rows too.
        // The start 3 and the caret 5 come back in the recorded calls, and the offset at index i
        // belongs to the text at index i.
        box->clearCandidates();
        box->setCandidates(3, 5, texts, offsets);
        box->show();
        box->lvCodes->setFocus();
    }

private slots:
    void init()
    {
        owner = std::make_unique<RecordingOwner>();
        box = std::make_unique<CompleteSelectBox>();
        box->owner = owner.get();
    }
    void cleanup()
    {
        // The pop-up holds a plain pointer to the owner, so it has to go first.
        box.reset();
        owner.reset();
    }

    void form()
    {
        QCOMPARE(box->objectName(), QString("CompleteSelectBox"));
        QCOMPARE(box->size(), QSize(618, 420));
        QCOMPARE(box->windowTitle(), QString("Form"));
        QVERIFY(box->closeOnEscape);
        QVERIFY(!box->deleteOnClose);
        QVERIFY(!box->closeOnDeactivation);
        QCOMPARE(box->lvCodes->model(), box->model());
        QCOMPARE(box->lvCodes->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The owner clears; the pop-up only appends, and the first row is the current one.
    void candidatesAppend()
    {
        open();
        // The new row joins the two already there, but its start and caret replace the earlier
        // ones: 3 and 5 become 1 and 2 for the whole list.
        box->setCandidates(1, 2, {"x"}, {4});
        QCOMPARE(box->model()->rowCount(), 3);
        QCOMPARE(box->model()->item(1)->data(CompleteSelectBox::BackOffsetRole).toInt(), 1);
        QCOMPARE(box->model()->item(2)->text(), QString("x"));
        QCOMPARE(box->lvCodes->currentIndex().row(), 0);
        QCOMPARE(box->completionStart, 1);
        QCOMPARE(box->caretPosition, 2);
        box->clearCandidates();
        QCOMPARE(box->model()->rowCount(), 0);
    }

    // Each row starts from the list that open() shows, with row 0 current. No calls together with
    // open false means that the key closes the pop-up and hands the owner nothing.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("row");
        const int none = Qt::NoModifier;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << QStringList{"insert 3 5 0 \\<.bold"} << false << 0;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                      << QStringList{"insert 3 5 0 \\<.bold"} << false << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << QStringList() << true << 1;
        QTest::newRow("letter") << int(Qt::Key_O) << none << QStringList{"key 3 5 o"} << true << 0;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << QStringList{"key 3 5 \b"} << true << 0;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << QStringList() << true << 0;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << QStringList() << false << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << QStringList() << false << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << QStringList() << false << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, calls);
        QFETCH(bool, open);
        QFETCH(int, row);
        // The local variable open hides the member function, hence this->.
        this->open();
        QTest::keyClick(box->lvCodes, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(owner->calls, calls);
        // The check is repeated until a timeout, so a close that only takes effect through the
        // event loop passes as well.
        QTRY_COMPARE(box->isVisible(), open);
        if (open)
            QCOMPARE(box->lvCodes->currentIndex().row(), row);
    }

    // The offset goes with the chosen row: row 1 was filled with offset 1, and that is the value
    // in the call.
    void returnAfterDownTakesTheSecondRow()
    {
        open();
        QTest::keyClick(box->lvCodes, Qt::Key_Down);
        QTest::keyClick(box->lvCodes, Qt::Key_Return);
        QCOMPARE(owner->calls, QStringList{"insert 3 5 1 \\<.box"});
    }

    void returnOnAnEmptyListHandsNothing()
    {
        open({}, {});
        QTest::keyClick(box->lvCodes, Qt::Key_Return);
        // With no current row the owner is still called once, with offset 0 and an empty text,
        // which leaves the blank at the end of the record. The pop-up closes as it does after a
        // real choice.
        QCOMPARE(owner->calls, QStringList{"insert 3 5 0 "});
        QTRY_VERIFY(!box->isVisible());
    }

    void doubleClickTakesThatRow()
    {
        open();
        // The signal is emitted directly, so no mouse position is involved. Row 0 is still the
        // current one here, which shows that the row comes from the signal's index.
        emit box->lvCodes->doubleClicked(box->model()->index(1, 0));
        QCOMPARE(owner->calls, QStringList{"insert 3 5 1 \\<.box"});
        QTRY_VERIFY(!box->isVisible());
    }

    // A word committed by the input method arrives whole, once; sent to the pop-up itself, nothing.
    void inputMethodCommits()
    {
        open();
        QInputMethodEvent inList;
        inList.setCommitString(QStringLiteral("中文"));
        QCoreApplication::sendEvent(box->lvCodes, &inList);
        QCOMPARE(owner->calls, QStringList{"key 3 5 中文"});
        QInputMethodEvent onBox;
        onBox.setCommitString(QStringLiteral("词"));
        // sendEvent() delivers at once, so the list can be compared without waiting. It still
        // holds just the one call from the event sent to the list view.
        QCoreApplication::sendEvent(box.get(), &onBox);
        QCOMPARE(owner->calls, QStringList{"key 3 5 中文"});
    }

    // Losing activation closes the pop-up only once the owner has set the flag.
    void deactivation()
    {
        QWidget editorWindow;
        editorWindow.show();
        open();
        // Returns false if the window does not become active in time, so each step is verified
        // before the next one relies on it.
        const auto activate = [](QWidget *w) {
            w->activateWindow();
            return QTest::qWaitForWindowActive(w);
        };
        QVERIFY(activate(box.get()));
        QVERIFY(activate(&editorWindow));
        QVERIFY(box->isVisible()); // the owner has not set the flag yet
        QVERIFY(activate(box.get()));
        // Set while the pop-up is active, so that the next switch to the editor window is the
        // first loss of activation that counts.
        box->closeOnDeactivation = true;
        QVERIFY(activate(&editorWindow));
        QTRY_VERIFY(!box->isVisible());
        QVERIFY(owner->calls.isEmpty());
        open();
        QVERIFY(!box->closeOnDeactivation); // the refill clears it
    }
};

QTEST_MAIN(TestCompleteSelectBox)
#include "tst_completeselectbox.moc"
