// The hyperlink dialog "输入链接" and what the window's hyperlink button does with it: the form,
// "确定" (also Return in the field) with the text trimmed, "取消" and the frame's close changing
// nothing, "选择文件" giving a "file:" address; the link stored on every selected note and shape
// as one undo step, the field filled with the first link of the selection.
#include "editing/hyperlink.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "editingtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::basic;

namespace {

// What the user does in the shown dialog.
using Gesture = std::function<void(InputHyperlink *)>;

void typeAndConfirm(InputHyperlink *d, const QString &text)
{
    d->form()->leLink->setText(text);
    QTest::mouseClick(d->form()->pbOk, Qt::LeftButton);
}

} // namespace

Q_DECLARE_METATYPE(Gesture)

class TestHyperlink : public QObject {
    Q_OBJECT
    MainWindow *window = nullptr;
    // What the field showed when the dialog came up.
    QString shown;
    int dialogs = 0;

    // The button's work with the user's gesture in place of the modal run.
    void editWith(const Gesture &gesture)
    {
        InputHyperlink::setRunner([this, gesture](InputHyperlink *d) {
            ++dialogs;
            shown = d->form()->leLink->text();
            d->show();
            gesture(d);
        });
        editSelectionHyperlink(window);
        InputHyperlink::setRunner(nullptr);
    }

private slots:
    void initTestCase() { window = new MainWindow; }
    void cleanupTestCase()
    {
        delete window;
        setDialogAnswerHook(nullptr);
    }
    void init()
    {
        shown.clear();
        dialogs = 0;
    }

    void form()
    {
        InputHyperlink d(nullptr);
        QCOMPARE(d.objectName(), QString("InputHyperlink"));
        QCOMPARE(d.windowTitle(), QString("输入链接"));
        QCOMPARE(d.size(), QSize(710, 145));
        const Ui_InputHyperlink *ui = d.form();
        QCOMPARE(ui->leLink->objectName(), QString("leLink"));
        QCOMPARE(ui->leLink->geometry(), QRect(50, 27, 531, 30));
        QCOMPARE(ui->label->text(), QString("链接"));
        QCOMPARE(ui->label->geometry(), QRect(10, 30, 31, 20));
        QCOMPARE(ui->pbSelectFile->text(), QString("选择文件"));
        QCOMPARE(ui->pbSelectFile->geometry(), QRect(600, 26, 93, 30));
        QCOMPARE(ui->pbOk->text(), QString("确定"));
        QCOMPARE(ui->pbOk->geometry(), QRect(450, 90, 93, 28));
        QVERIFY(ui->pbOk->isDefault());
        QCOMPARE(ui->pbCancel->text(), QString("取消"));
        QCOMPARE(ui->pbCancel->geometry(), QRect(580, 90, 93, 28));
        QVERIFY(!d.isAccepted());
        QVERIFY(d.link().isEmpty());
    }

    void waysOut_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("link");
        QTest::newRow("确定 trims") << Gesture([](InputHyperlink *d) { typeAndConfirm(d, "  https://a.b  "); }) << true
                                  << "https://a.b";
        QTest::newRow("确定 on blanks") << Gesture([](InputHyperlink *d) { typeAndConfirm(d, "   "); }) << true << "";
        QTest::newRow("Return in the field") << Gesture([](InputHyperlink *d) {
            d->form()->leLink->setText(" x ");
            QTest::keyClick(d->form()->leLink, Qt::Key_Return);
        }) << true << "x";
        QTest::newRow("取消") << Gesture([](InputHyperlink *d) {
            d->form()->leLink->setText("https://a.b");
            QTest::mouseClick(d->form()->pbCancel, Qt::LeftButton);
        }) << false << "";
        QTest::newRow("Escape") << Gesture([](InputHyperlink *d) {
            d->form()->leLink->setText("https://a.b");
            QTest::keyClick(d->form()->leLink, Qt::Key_Escape);
        }) << false << "";
        QTest::newRow("frame closed") << Gesture([](InputHyperlink *d) {
            d->form()->leLink->setText("https://a.b");
            d->close();
        }) << false << "";
    }
    void waysOut()
    {
        QFETCH(Gesture, gesture);
        QFETCH(bool, accepted);
        QFETCH(QString, link);
        InputHyperlink d(nullptr);
        d.show();
        gesture(&d);
        QCOMPARE(d.isAccepted(), accepted);
        QCOMPARE(d.link(), link);
        // every way out closes the dialog (the first close of a dialog comes back posted)
        QTRY_VERIFY(!d.isVisible());
    }

    // "选择文件" asks for any file; its address replaces what the field held, and the dialog stays
    // for "确定". A cancelled choice leaves the field as it was.
    void chosenFileBecomesAFileAddress_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "/home/u/notes.txt" << "file:///home/u/notes.txt";
        QTest::newRow("blank") << "/home/u/a b.txt" << "file:///home/u/a%20b.txt";
        QTest::newRow("Chinese and #") << "/home/u/笔记#1.draft" << "file:///home/u/%E7%AC%94%E8%AE%B0%231.draft";
        QTest::newRow("cancelled") << "" << "https://typed.example/a";
    }
    void chosenFileBecomesAFileAddress()
    {
        QFETCH(QString, answer);
        QFETCH(QString, address);
        QList<DialogRequest> asked;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            asked << r;
            return answer;
        });
        InputHyperlink d(nullptr);
        d.setLink("https://typed.example/a");
        d.show();
        QTest::mouseClick(d.form()->pbSelectFile, Qt::LeftButton);
        setDialogAnswerHook(nullptr);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(int(asked.first().kind), int(DialogRequest::OpenFile));
        QCOMPARE(asked.first().title, QString("选择打开的文件"));
        QCOMPARE(asked.first().value, QString());
        QCOMPARE(asked.first().filter, QString("*.* (*.*)"));
        QCOMPARE(d.form()->leLink->text(), address);
        QVERIFY(d.isVisible() && !d.isAccepted());
        QTest::mouseClick(d.form()->pbOk, Qt::LeftButton);
        QCOMPARE(d.link(), address);
        // what the canvas opens on a double click names the chosen file again
        if (!answer.isEmpty())
            QCOMPARE(QUrl(address, QUrl::TolerantMode).toLocalFile(), answer);
    }

    // Two notes and a shape take one link in one undo step, which undo takes back from all three;
    // a link placement in the selection takes nothing.
    void storedOnEverySelectedNoteAndShape()
    {
        Canvas c;
        c.layer(2);
        NoteRef *a = c.noteAt(0, 0, 40, 20);
        NoteRef *b = c.noteAt(100, 0, 40, 20);
        ShapeRef *s = c.shapeAt(200, 0, 40, 20);
        LinkRef *l = c.join(a, b);
        NoteRef *unselected = c.noteAt(300, 0, 40, 20);
        registerElementsOf(c);
        Canvas::contentOf(b)->setHyperlink("https://old");
        for (GraphicElement *e : QList<GraphicElement *>{l, a, b, s})
            select(c, e);
        const int steps = c.util.undoList.size();

        editWith([](InputHyperlink *d) { typeAndConfirm(d, "  https://a.b  "); });
        QCOMPARE(dialogs, 1);
        // the field showed the first link found in the selection
        QCOMPARE(shown, QString("https://old"));
        for (GeNode *n : QList<GeNode *>{a, b, s})
            QCOMPARE(Canvas::contentOf(n)->hyperlink(), QString("https://a.b"));
        QVERIFY(Canvas::contentOf(unselected)->hyperlink().isEmpty());
        QCOMPARE(c.util.undoList.size(), steps + 1);
        c.util.undo();
        QCOMPARE(Canvas::contentOf(a)->hyperlink(), QString());
        QCOMPARE(Canvas::contentOf(b)->hyperlink(), QString("https://old"));
        QCOMPARE(Canvas::contentOf(s)->hyperlink(), QString());
    }

    void cancelChangesNothing()
    {
        Canvas c;
        NoteRef *a = c.noteAt(0, 0, 40, 20);
        registerElementsOf(c);
        Canvas::contentOf(a)->setHyperlink("https://kept");
        select(c, a);
        const int steps = c.util.undoList.size();
        editWith([](InputHyperlink *d) {
            d->form()->leLink->setText("https://other");
            QTest::mouseClick(d->form()->pbCancel, Qt::LeftButton);
        });
        QCOMPARE(shown, QString("https://kept"));
        QCOMPARE(Canvas::contentOf(a)->hyperlink(), QString("https://kept"));
        QCOMPARE(c.util.undoList.size(), steps);
    }

    // With only links (or nothing) selected the dialog still comes, and nothing is stored or
    // committed.
    void nothingToTakeTheLink_data()
    {
        QTest::addColumn<bool>("withLink");
        QTest::newRow("a link") << true;
        QTest::newRow("nothing") << false;
    }
    void nothingToTakeTheLink()
    {
        QFETCH(bool, withLink);
        Canvas c;
        c.layer(2);
        LinkRef *l = c.join(c.noteAt(0, 0, 10, 10), c.noteAt(100, 0, 10, 10));
        registerElementsOf(c);
        if (withLink)
            select(c, l);
        const int steps = c.util.undoList.size();
        editWith([](InputHyperlink *d) { typeAndConfirm(d, "https://a.b"); });
        QCOMPARE(dialogs, 1);
        QVERIFY(shown.isEmpty());
        QCOMPARE(c.util.undoList.size(), steps);
        QVERIFY(!c.util.transaction || c.util.transaction->operationSet->operations.isEmpty());
    }
};

QTEST_MAIN(TestHyperlink)
#include "tst_hyperlink.moc"
