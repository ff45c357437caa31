// Shared UI helpers: escapes, text and colour helpers, deferred calls and the modal boxes.
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rect.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QDateTime>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Most cases come in two forms. Either a hook answers in place of the box, or a zero timer is set
// before the blocking call and fires inside the box's own event loop, where it inspects the box
// and closes it. Hooks are shared by the whole process, so each case must start with none
// installed.
class TestHelpers : public QObject {
    Q_OBJECT
public slots:
    // Stands in for the desktop's handler of the test scheme.
    void urlOpened(const QUrl &url) { openedUrls << url; }

private:
    // A member rather than a local, because the desktop service calls the slot by name and cannot
    // reach a test function's variables.
    QList<QUrl> openedUrls;

private slots:
    // Runs after each test function and each data row, even when a check failed and returned
    // early. The hooks capture locals by reference, so one left behind would reach into a finished
    // function.
    void cleanup()
    {
        setDialogAnswerHook(nullptr);
        setOpenUrlHook(nullptr);
        setExecDragHook(nullptr);
    }

    // Mixed walk: the typed \n becomes a line break, the double backslash a single one, \q loses
    // its backslash because it is no known escape, and the backslash at the very end stays as
    // there is nothing after it.
    void inputEscapes_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mixed walk") << QString("a\\nb\\\\c\\q\\") << QString("a\nb\\cq\\");
        QTest::newRow("controls") << QString("\\t\\r\\n") << QString("\t\r\n");
        QTest::newRow("plain") << QString("纸笔") << QString("纸笔");
        QTest::newRow("lone backslash") << QString("\\") << QString("\\");
    }
    void inputEscapes()
    {
        QFETCH(QString, entered);
        QFETCH(QString, expected);
        QCOMPARE(decodeInputEscapes(entered), expected);
        // The same walk applies to what the input box returns.
        setDialogAnswerHook([&](const DialogRequest &r) {
            return r.kind == DialogRequest::InputText ? QVariant(entered) : QVariant();
        });
        QCOMPARE(inputText("t", "l", ""), expected);
    }

    void answerHookStandsForEveryBox()
    {
        QList<DialogRequest::Kind> asked;
        // The return type is spelled out because the branches return a bool, an int, a QVariant
        // and a QString.
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            asked << r.kind;
            switch (r.kind) {
            case DialogRequest::YesNo: return true;
            case DialogRequest::SaveDiscardCancel: return 1;
            case DialogRequest::InputText: return QVariant(); // cancelled
            default: return QString();                       // cancelled chooser
            }
        });
        QVERIFY(askYesNo("删除？"));
        QCOMPARE(askSaveDiscardCancel("保存？"), 1);
        showInformation("完成");
        QVERIFY(inputText("t", "l", "x").isEmpty());
        // A cancelled directory choice gives back the start path, whereas a cancelled file choice
        // below gives an empty string.
        QCOMPARE(chooseDirectory("/start"), QString("/start"));
        QVERIFY(chooseOpenFile("打开", "/", "草图 (*.draft)").isEmpty());
        QCOMPARE(asked.size(), 6);
    }

    // Every box counts as open while it is asked, answered by the hook or by a person; a box
    // opened from within another counts twice.
    void modalBoxesCountWhileOpen()
    {
        QList<int> counted;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            counted << openModalDialogs();
            // Asks a second box from within the first. That one is of another kind, so the hook
            // calls itself just once more and the nesting stops at two.
            if (r.kind == DialogRequest::SaveDiscardCancel) {
                showInformation("里面的提示");
                return 2;
            }
            return QVariant();
        });
        askYesNo("删除？");
        QCOMPARE(askSaveDiscardCancel("保存？"), 2);
        showInformation("完成");
        inputText("t", "l", "x");
        chooseDirectory("/start");
        chooseOpenFile("打开", "/", "草图 (*.draft)");
        chooseSaveFile("保存", "/", "草图 (*.draft)");
        askColor(Qt::red, nullptr, "颜色");
        // Nine entries for eight calls: the third, 2, is the information box opened while the save
        // question was still being answered. The 1 after it shows that the count came down again.
        QCOMPARE(counted, QList<int>({1, 1, 2, 1, 1, 1, 1, 1, 1}));
        QCOMPARE(openModalDialogs(), 0);

        setDialogAnswerHook(nullptr);
        // Stays at -1 if the timer never ran, which a count of 0 could not tell apart.
        int shown = -1;
        QTimer::singleShot(0, [&] {
            shown = openModalDialogs();
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        askSaveDiscardCancel("是否保存？");
        QCOMPARE(shown, 1);
        QCOMPARE(openModalDialogs(), 0);
    }

    // A name typed without an extension gets the filter's; one with an extension keeps it.
    void savedNameGetsTheFiltersExtension_data()
    {
        // The filter's first pattern supplies the extension, so "*.png *.jpg" gives .png and a
        // bare "*" gives none. Only a dot in the file name counts: "/d.x/plan" still gets .draft,
        // while "plan.v2" already has an extension. An empty answer stays empty instead of turning
        // into ".draft".
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no extension") << "/d/plan" << "草图 (*.draft)" << "/d/plan.draft";
        QTest::newRow("its own extension") << "/d/plan.v2" << "草图 (*.draft)" << "/d/plan.v2";
        QTest::newRow("already .draft") << "/d/plan.draft" << "草图 (*.draft)" << "/d/plan.draft";
        QTest::newRow("dotted folder") << "/d.x/plan" << "草图 (*.draft)" << "/d.x/plan.draft";
        QTest::newRow("cancelled") << "" << "草图 (*.draft)" << "";
        QTest::newRow("first of several") << "/d/p" << "图片 (*.png *.jpg)" << "/d/p.png";
        QTest::newRow("any file") << "/d/p" << "所有文件 (*)" << "/d/p";
    }
    void savedNameGetsTheFiltersExtension()
    {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        setDialogAnswerHook([&](const DialogRequest &) { return QVariant(answer); });
        // QTEST compares with the "chosen" column by itself, which is why that column is not
        // fetched above.
        QTEST(chooseSaveFile("选择保存的文件", "/d", filter), "chosen");
    }

    // The real save dialog: the name typed without an extension is saved with the filter's.
    void saveDialogAddsTheExtension()
    {
        QTemporaryDir dir;
        QString suffix;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            suffix = dialog->defaultSuffix();
            dialog->selectFile("plan");
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QCOMPARE(chooseSaveFile("选择保存的文件", dir.path(), "草图 (*.draft)"), QDir(dir.path()).filePath("plan.draft"));
        QCOMPARE(suffix, QString("draft"));
    }

    // Escape on the real box must come back as 2, the same value the hook cases use for cancel.
    void saveDiscardCancelEscapeIsCancel()
    {
        QTimer::singleShot(0, [] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(askSaveDiscardCancel("是否保存？"), 2);
    }

    // The colour question: the hook gets the start colour and its answer is the colour; an
    // invalid colour or no answer is a cancel.
    void colourThroughTheHook_data()
    {
        // An invalid colour and an empty variant are different answers, yet both must come out as
        // an invalid QColor, which callers read as a cancel.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("chosen") << QVariant(QColor(1, 2, 3, 4)) << QColor(1, 2, 3, 4);
        QTest::newRow("invalid colour") << QVariant(QColor()) << QColor();
        QTest::newRow("no answer") << QVariant() << QColor();
    }
    void colourThroughTheHook()
    {
        QFETCH(QVariant, answer);
        QFETCH(QColor, expected);
        QList<DialogRequest> asked;
        setDialogAnswerHook([&](const DialogRequest &r) {
            asked << r;
            return answer;
        });
        QCOMPARE(askColor(QColor(10, 20, 30, 40), nullptr, "选择颜色"), expected);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::Color);
        QCOMPARE(asked[0].title, QString("选择颜色"));
        // The alpha comes first: 40, 10, 20 and 30 are 28, 0a, 14 and 1e in hexadecimal.
        QCOMPARE(asked[0].value, QString("#280a141e"));
    }

    // The pop-up menu through the hook: the items one a line (a separator empty), counted as a
    // modal box; only a shown item can be the answer.
    void menuThroughTheHook_data()
    {
        // The last row answers with a text that is not in the menu, and the caller must see it as
        // if the menu had been closed.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << QVariant(QString("乙")) << QString("乙");
        QTest::newRow("closed") << QVariant(QString()) << QString();
        QTest::newRow("no answer") << QVariant() << QString();
        QTest::newRow("not an item") << QVariant(QString("丙")) << QString();
    }
    void menuThroughTheHook()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, expected);
        QList<DialogRequest> asked;
        int open = 0;
        setDialogAnswerHook([&](const DialogRequest &r) {
            asked << r;
            // Read inside the hook, since the menu counts as open only while the question is being
            // asked.
            open = openModalDialogs();
            return answer;
        });
        QCOMPARE(chooseMenuItem({"甲", QString(), "乙"}, QPoint(5, 5)), expected);
        setDialogAnswerHook(nullptr);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, DialogRequest::Menu);
        // The empty middle item is the separator; joined by line breaks it shows up as two breaks
        // in a row.
        QCOMPARE(asked[0].text, QString("甲\n\n乙"));
        QCOMPARE(open, 1);
    }

    // The real menu: its entries and separator; the chosen one's text comes back, Escape gives none.
    void popupMenu_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("closed") << false;
    }
    void popupMenu()
    {
        QFETCH(bool, choose);
        QStringList seen;
        QTimer::singleShot(0, [&] {
            // A menu is a popup and not a modal dialog, so it is found through activePopupWidget.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                seen << (a->isSeparator() ? QString("-") : a->text());
            if (choose) {
                // Down to the first entry, down past the separator to the second.
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        const QString chosen = chooseMenuItem({"甲", QString(), "乙"}, QPoint(5, 5));
        QCOMPARE(seen, QStringList({"甲", "-", "乙"}));
        QCOMPARE(chosen, choose ? QString("乙") : QString());
    }

    // The real dialog: its title, the alpha channel shown, the start colour; Escape cancels.
    void colourDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void colourDialog()
    {
        QFETCH(bool, accept);
        // Gathered while the dialog is open and compared after it has closed, because a failing
        // check inside the lambda would return before the dialog is dismissed.
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen << dialog->windowTitle() << QString::number(dialog->testOption(QColorDialog::ShowAlphaChannel))
                 << dialog->currentColor().name(QColor::HexArgb);
            if (accept) {
                dialog->setCurrentColor(QColor(0, 128, 0, 200));
                dialog->accept();
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        const QColor chosen = askColor(QColor(10, 20, 30), nullptr, "选择颜色");
        // "1" is the alpha option being on, and the leading ff is the full opacity of a start
        // colour given without an alpha.
        QCOMPARE(seen, QStringList({"选择颜色", "1", "#ff0a141e"}));
        QCOMPARE(chosen, accept ? QColor(0, 128, 0, 200) : QColor());
    }

    void yesNoDialogButtons()
    {
        // The lambda presses the button itself, so askYesNo returns true only if the click on Yes
        // is carried through to its result.
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("提示"));
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QString("是"));
            box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(askYesNo("继续？"));
    }

    // The real input box: its fixed button texts, and escapes decoded only
    // when the entry is accepted.
    void inputBox_data()
    {
        // The box receives the four characters a, backslash, t and b. Accepting turns the middle
        // two into a tab; rejecting drops the entry and gives an empty string.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << true << QString("a\tb");
        QTest::newRow("cancelled") << false << QString();
    }
    void inputBox()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        QStringList seen; // read inside the box, compared once it is gone
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->windowTitle() << box->labelText() << box->textValue() << box->okButtonText()
                 << box->cancelButtonText();
            box->setTextValue("a\\tb");
            accept ? box->accept() : box->reject();
        });
        QCOMPARE(inputText("标题", "名称", "初值"), expected);
        QCOMPARE(seen, QStringList({"标题", "名称", "初值", "确定", "取消"}));
    }

    void chooseDirectoryCancelKeepsThePath()
    {
        // An existing directory, so the dialog can open there and the unchanged path can be
        // recognised in the result.
        const QString start = QDir::tempPath();
        QString title;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            dialog->reject();
        });
        QCOMPARE(chooseDirectory(start), start);
        QCOMPARE(title, QString("选择目录"));
    }

    void dedentText_data()
    {
        // Blank lines at both ends go, the smallest indent is cut from each line, and lines are
        // joined with CR LF. Indents of 8 and 12 thus leave 0 and 4. An empty line inside the text
        // is kept but does not count towards the smallest indent, which would otherwise be 0 in
        // the second row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("8 and 12 blanks") << QString("\n        a = 1\r\n            b = 2\n") << QString("a = 1\r\n    b = 2");
        QTest::newRow("inner blank line") << QString("\n    x\n\n    y\n") << QString("x\r\n\r\ny");
        QTest::newRow("no blank ends") << QString("  p\n q") << QString(" p\r\nq");
        QTest::newRow("empty") << QString() << QString();
    }
    void dedentText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dedent(text), expected);
    }

    void colourHelpers_data()
    {
        // The lowest channel goes to 0, the highest to 255 and the middle one in proportion, cut
        // to a whole number: for 10, 20, 30 the middle is 10 * 255 / 20 = 127.5, so 127. Grey has
        // no spread to stretch and comes back unchanged.
        QTest::addColumn<QColor>("in");
        QTest::addColumn<QColor>("stretched");
        QTest::newRow("spread") << QColor(10, 20, 30) << QColor(0, 127, 255);
        QTest::newRow("grey") << QColor(50, 50, 50) << QColor(50, 50, 50);
        QTest::newRow("alpha kept") << QColor(0, 100, 200, 40) << QColor(0, 127, 255, 40);
    }
    void colourHelpers()
    {
        QFETCH(QColor, in);
        QFETCH(QColor, stretched);
        // The colour helpers return a new object that the caller owns, hence the unique_ptr here
        // and in the next case.
        std::unique_ptr<QColor> s(stretchColorChannels(in, 0, 255));
        QCOMPARE(*s, stretched);
    }

    void blendAndRotate()
    {
        std::unique_ptr<QColor> b(blendColors(Qt::black, 1, Qt::white, 3));
        // Weighted mean with weights 1 and 3: (0 * 1 + 255 * 3) / 4 = 191.25, cut to 191.
        QCOMPARE(*b, QColor(191, 191, 191, 255));
        std::unique_ptr<QColor> r1(rotateColorChannels(QColor(1, 2, 3, 9), 1));
        // One step moves each channel a place to the right and the last to the front. The alpha of
        // 9 is not carried over; the result is opaque.
        QCOMPARE(*r1, QColor(3, 1, 2, 255));
        std::unique_ptr<QColor> r2(rotateColorChannels(QColor(1, 2, 3), 2));
        QCOMPARE(*r2, QColor(2, 3, 1));
        std::unique_ptr<QColor> r3(rotateColorChannels(QColor(1, 2, 3), 3));
        // Three steps would be a full turn, but the helper answers with an invalid colour, so
        // callers must stay within the smaller step counts.
        QVERIFY(!r3->isValid());
    }

    void buildStampParsesCompilerDates()
    {
        const uint expected = QDateTime(QDate(2026, 1, 5), QTime(9, 8, 7)).toTime_t();
        // The date has the form of __DATE__, which pads a one-digit day with a second blank, so
        // the parser has to accept both "Jan  5" and "Dec 14".
        QCOMPARE(buildStampOf("Jan  5 2026", "09:08:07"), expected);
        QCOMPARE(buildStampOf("Dec 14 2026", "23:59:59"),
                 QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)).toTime_t());
        // 86400 is the seconds in a day, so the stamp of this build may lie at most 400 days
        // before the date above.
        QVERIFY(buildStamp() > expected - 86400 * 400);
    }

    void openUrlGoesToTheHook()
    {
        QStringList opened;
        setOpenUrlHook([&](const QString &u) { opened << u; });
        // With a hook the text arrives exactly as given, blanks and semicolon included, with no
        // URL parsing in between.
        openUrl("https://example.invalid/help; rm -rf /");
        QCOMPARE(opened, QStringList({"https://example.invalid/help; rm -rf /"}));
    }

    // A drag runs through the hook, which answers its action; the drag is let go afterwards, as
    // Qt lets a drag go that it ran.
    void dragGoesToTheHook()
    {
        QWidget source;
        // The QPointer turns null when the drag is deleted, which is how the release is observed
        // further down.
        QPointer<QDrag> drag = new QDrag(&source);
        drag->setMimeData(new QMimeData);
        QStringList seen;
        setExecDragHook([&](QDrag *d, Qt::DropActions actions, Qt::DropAction preferred) {
            seen << QString("%1 %2 %3").arg(d == drag.data()).arg(int(actions)).arg(int(preferred));
            return Qt::CopyAction;
        });
        // The hook answers copy although move is preferred, which shows that the result is the
        // hook's answer and not the preferred action.
        QCOMPARE(execDrag(drag, Qt::MoveAction | Qt::CopyAction, Qt::MoveAction), Qt::CopyAction);
        QCOMPARE(seen, QStringList{QString("1 %1 %2").arg(int(Qt::MoveAction | Qt::CopyAction)).arg(int(Qt::MoveAction))});
        // QTRY_VERIFY runs the event loop while it waits, so a deletion put off to the loop counts
        // as well.
        QTRY_VERIFY(drag.isNull());
        // A null drag is answered with IgnoreAction before the hook is reached; the unchanged size
        // of seen proves that.
        QCOMPARE(execDrag(nullptr, Qt::MoveAction), Qt::IgnoreAction);
        QCOMPARE(seen.size(), 1);
    }

    // Without a hook the text goes, tolerantly parsed, to the desktop's handler.
    void openUrlParsesTolerantly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // The blank becomes %20 and the percent sign without digits becomes %25, while the
        // question mark, equals sign and ampersand keep their meaning as query separators.
        QTest::newRow("blank") << "pwtest://host/a b" << "pwtest://host/a%20b";
        QTest::newRow("stray percent") << "pwtest://host/100%" << "pwtest://host/100%25";
        QTest::newRow("query kept") << "pwtest://host/p?q=1&r=2" << "pwtest://host/p?q=1&r=2";
    }
    void openUrlParsesTolerantly()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        openedUrls.clear();
        QDesktopServices::setUrlHandler("pwtest", this, "urlOpened");
        openUrl(text);
        // The handler is registered for the whole process, so it is removed before the checks,
        // which may return early.
        QDesktopServices::unsetUrlHandler("pwtest");
        QCOMPARE(openedUrls.size(), 1);
        QCOMPARE(openedUrls.first().toString(QUrl::FullyEncoded), encoded);
    }

    void deferredCalls()
    {
        MainWindow window;
        setMainWindow(&window);
        int now = 0, later = 0;
        postToMainWindow([&] { ++now; });
        postToMainWindow([&] { ++later; }, 30);
        // Even without a delay the call is only posted: nothing runs until the event loop turns,
        // so callers can finish their own work first.
        QCOMPARE(now, 0);
        QTRY_COMPARE(now, 1);
        QTRY_COMPARE(later, 1);
        // More than three times the delay of 30 ms, long enough for a repeating timer to show
        // itself.
        QTest::qWait(100);
        QCOMPARE(later, 1); // the timer ends with its first call
        QCOMPARE(now, 1);
        // The helpers must let go of the window before it leaves scope here.
        setMainWindow(nullptr);
    }

    void rectValue()
    {
        com::vorlen::graphic::Rect r(1, 2, 3, 4);
        std::unique_ptr<com::vorlen::graphic::Rect> c(r.clone());
        QVERIFY(c->equals(&r));
        // Changing the copy must make the two unequal, which shows that clone made a separate
        // object and that equals compares values.
        c->width = 5;
        QVERIFY(!c->equals(&r));
        QVERIFY(!r.equals(nullptr));
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
