// New, open, save and save as with scripted answers; change tracking, auto-save on the test's
// clock, the relation layers of a new document and "config.json" at start.
#include "diagramtest.h"
#include "doctesting.h"
#include "docmodel/diagram/docsaving.h"
#include "shell/events/crudevents.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>

using namespace doctesting;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::doc::EditSurvivesConfigChanges;
using com::vorlen::pinwell::ui::framework::OnNewDocAction;
using com::vorlen::pinwell::ui::framework::OnOpenDocAction;
using com::vorlen::pinwell::ui::framework::OnSaveAsDocAction;
using com::vorlen::pinwell::ui::framework::OnSaveDocAction;

// The window asks before it closes while the document is modified, as the program's does.
struct DocumentParts : MainWindowParts {
    bool documentModified() override { return ui::documentUnsaved(); }
};

class TestDocActions : public QObject {
    Q_OBJECT

    DocumentParts parts;

    QTemporaryDir dir;
    MainWindow *window = nullptr;
    Dialogs dialogs;
    FakeTimers timers;
    QMap<RebuildTarget, int> rebuilds;
    QList<quint64> released;

    QString file(const QString &name) const { return dir.filePath(name); }
    QStringList recentFiles() const
    {
        QStringList out;
        for (auto *r : ConfigUtil::currentConfig()->recentFileList()->list())
            out << r->name();
        return out;
    }
    // Any recorded change of the current document.
    void changeDocument(const QString &text = QStringLiteral("changed"))
    {
        document()->props()->modifyFontName(text);
    }
    // "保存" or "另存" as the menu entries and Ctrl+S run them when `withoutWaiting` (the action
    // returns before the file is written; the test's clock then runs the slices of the text and
    // the file is waited for), otherwise as the unsaved-changes question runs them.
    template <class Event>
    void runSave(bool withoutWaiting)
    {
        if (!withoutWaiting) {
            Event::fire(window);
            return;
        }
        {
            const ui::SaveWithoutWaiting scope;
            Event::fire(window);
        }
        letSavesEnd();
    }
    // Runs the calls due now (the slices of a save's text) without waiting for a file.
    void runSlices()
    {
        for (bool ran = true; ran;) {
            ran = false;
            for (int i = 0; i < timers.pending.size() && !ran; ++i) {
                if (timers.pending.at(i).first <= timers.now) {
                    const std::function<void()> f = timers.pending.takeAt(i).second;
                    f();
                    ran = true;
                }
            }
        }
    }
    // Runs the slices of the saves in line and waits for their files, until none is left.
    void letSavesEnd()
    {
        for (int round = 0; round < 100000 && documentSaveUnderWay(); ++round) {
            runSlices();
            SingleDocUtil::instance()->finishBackgroundWrite();
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(!documentSaveUnderWay());
    }
    // A document of two shapes, three notes and a link, saved with or without its paint order.
    QString writeSample(const QString &name, bool withPaintOrder)
    {
        diagramtest::Doc d;
        Shape *s1 = d.shape(), *s2 = d.shape();
        Note *n1 = d.note("n1"), *n2 = d.note("n2"), *n3 = d.note("n3");
        NoteRef *r1 = d.noteRef(n1);
        d.shapeRef(s1);
        d.noteRef(n2);
        d.shapeRef(s2);
        NoteRef *r3 = d.noteRef(n3);
        d.linkRef(d.link(n1, n3), r1, r3);
        if (!withPaintOrder)
            d.root->clearZOrderRefList();
        const QString path = file(name);
        if (!SingleDocUtil::instance()->save(path))
            qFatal("cannot write the sample");
        // The current document must again be one the actions made.
        OnNewDocAction::fire(window);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ConfigUtil::setFilePath(file("config.json"));
        QVERIFY(!doc::initRelationLayersModule && !doc::docDataChangedModule && !doc::autoSaveModule);
        registerDocumentModules();
        QVERIFY(!ui::newDocModule && !ui::loadDocModule && !ui::saveDocModule && !ui::saveAsDocModule);
        QVERIFY(!doc::initRelationLayersModule && !doc::autoSaveModule);

        dialogs.install();
        timers.install();
        MainWindow::setParts(&parts);
        window = new MainWindow;
        setMainWindow(window);
        for (RebuildTarget t : {RebuildTarget::ConfigWindow, RebuildTarget::ConfigToolPanel, RebuildTarget::ConfigPropPanel,
                                RebuildTarget::PropertiesToolPanel, RebuildTarget::PropertiesWindow, RebuildTarget::Outline})
            window->setRebuildCall(t, [this, t] { ++rebuilds[t]; });

        AppStart::fire();
        QVERIFY(doc::initRelationLayersModule && doc::autoSaveModule);
        QVERIFY(!doc::docDataChangedModule && !ui::newDocModule);
        QVERIFY(QFile::exists(file("config.json")));
        // The start-up document already has its layers.
        QCOMPARE(document()->layerList()->count(), 10);

        OnNewDocAction::fire(window);
        QVERIFY(ui::newDocModule && doc::docDataChangedModule);
        QVERIFY(!ui::loadDocModule && !ui::saveDocModule);
    }

    void cleanupTestCase()
    {
        setDialogAnswerHook(nullptr);
        delete window;
    }

    void init()
    {
        QCoreApplication::sendPostedEvents();
        props()->setModified(false);
        dialogs.answers.clear();
        OnNewDocAction::fire(window);
        QCoreApplication::sendPostedEvents();
        dialogs.asked.clear();
        timers.pending.clear();
        autoSaveCtx()->requestPosted = false;
        rebuilds.clear();
    }

    void cleanup()
    {
        setCachedPictureRelease(nullptr);
        released.clear();
        autoSaveCtx()->dialogOpen = false;
    }

    void newDocumentLayers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        const QColor colours[] = {{80, 80, 80},   {255, 0, 0},     {230, 230, 0},   {80, 255, 0},  {0, 0, 255},
                                  {100, 200, 255}, {255, 100, 200}, {250, 150, 0}, {50, 180, 150}, {150, 100, 250}};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("层%d", i) << i << colours[i];
    }
    void newDocumentLayers()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        changeDocument();
        props()->setModified(false);
        UpdateProbe probe;
        OnNewDocAction::fire(window);
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(document()->layerList()->count(), 10);
        Layer *layer = document()->layerList()->at(index);
        QCOMPARE(layer->layerNo(), index);
        QCOMPARE(layer->description(), QStringLiteral("层") + QString::number(index));
        QCOMPARE(*layer->color(), colour);
        QVERIFY(SingleDocUtil::instance()->undoList.isEmpty());
        QVERIFY(SingleDocUtil::instance()->redoList.isEmpty());
        QVERIFY(props()->lastFile().isEmpty());
        QVERIFY(!props()->modified());
        QVERIFY(!probe.flags.isEmpty());
        QCOMPARE(probe.flags.last(), false);
        QVERIFY(ui::npc()->function.newDocument);
    }

    // New on a document without unsaved changes, with an outline that gives the new document its
    // root folder when it first shows it (as the outline window does): the new document is
    // unmodified, the title has no "*", and closing asks nothing.
    void newDocumentWithItsOutlineIsUnmodified()
    {
        window->setRebuildCall(RebuildTarget::Outline, [this] {
            ++rebuilds[RebuildTarget::Outline];
            if (document()->rootTopic())
                return;
            TopicFolder *root = SingleDocUtil::instance()->createTopicFolder(nullptr);
            root->modifyTopicName(QStringLiteral("大纲"));
            document()->modifyRootTopic(root);
        });
        QVERIFY(!props()->modified());
        UpdateProbe probe;
        OnNewDocAction::fire(window);
        window->setRebuildCall(RebuildTarget::Outline, [this] { ++rebuilds[RebuildTarget::Outline]; });
        QCOMPARE(rebuilds.value(RebuildTarget::Outline), 1);
        QVERIFY(document()->rootTopic());
        QVERIFY(!props()->modified());
        QCOMPARE(probe.flags.last(), false);
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        QVERIFY(close.isAccepted());
        QCOMPARE(dialogs.asked.size(), 0);
        // a change after it counts
        changeDocument();
        QVERIFY(props()->modified());
        QCOMPARE(probe.flags.last(), true);
    }

    void unsavedChangesQuestion_data()
    {
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("saved");
        QTest::newRow("取消") << QVariantList{2} << false << false;
        QTest::newRow("不保存") << QVariantList{1} << true << false;
        QTest::newRow("保存, dialog cancelled") << QVariantList{0, QString()} << false << false;
        QTest::newRow("保存 to a file") << QVariantList{0, QStringLiteral("kept.draft")} << true << true;
    }
    void unsavedChangesQuestion()
    {
        QFETCH(QVariantList, answers);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        changeDocument(QStringLiteral("marked"));
        QVERIFY(props()->modified());
        for (QVariant a : answers)
            dialogs.answers << (a.type() == QVariant::String && !a.toString().isEmpty() ? file(a.toString()) : a);

        OnNewDocAction::fire(window);
        QCOMPARE(dialogs.asked.first().kind, DialogRequest::SaveDiscardCancel);
        QCOMPARE(dialogs.asked.first().text, QStringLiteral("数据未保存，是否放弃？"));
        QCOMPARE(document()->props()->fontName() == QStringLiteral("marked"), !replaced);
        QCOMPARE(props()->modified(), !replaced);
        QCOMPARE(QFile::exists(file("kept.draft")), saved);
        if (saved) {
            QVERIFY(readAll(file("kept.draft")).contains("marked"));
            QVERIFY(props()->lastFile().isEmpty()); // the new document is untitled
        }
        QVERIFY(dialogs.answers.isEmpty());
    }

    void saveAsPutsPreviousFileFirst_data()
    {
        QTest::addColumn<bool>("withoutWaiting");
        QTest::newRow("waiting") << false;
        QTest::newRow("without waiting") << true;
    }
    void saveAsPutsPreviousFileFirst()
    {
        QFETCH(bool, withoutWaiting);
        const QStringList before = recentFiles();
        dialogs.answers << file("a.draft");
        runSave<OnSaveAsDocAction>(withoutWaiting);
        // An untitled document adds nothing.
        QCOMPARE(recentFiles(), before);
        QCOMPARE(props()->lastFile(), file("a.draft"));
        QCOMPARE(dialogs.asked.last().text, QStringLiteral("选择另存的文件"));
        QCOMPARE(dialogs.asked.last().filter, QStringLiteral("草图 (*.draft)"));

        changeDocument();
        dialogs.answers << file("b.draft");
        runSave<OnSaveAsDocAction>(withoutWaiting);
        QCOMPARE(recentFiles().first(), file("a.draft"));
        QCOMPARE(props()->lastFile(), file("b.draft"));
        QVERIFY(!props()->modified());
        QCOMPARE(ui::npc()->function.docPath, file("b.draft"));

        // Saving to "lastFile" asks nothing and leaves the recent list alone.
        const QStringList recent = recentFiles();
        changeDocument(QStringLiteral("again"));
        dialogs.asked.clear();
        runSave<OnSaveDocAction>(withoutWaiting);
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(recentFiles(), recent);
        QVERIFY(readAll(file("b.draft")).contains("again"));
        QVERIFY(!props()->modified());
    }

    void openBuildsMissingPaintOrder_data()
    {
        QTest::addColumn<bool>("withPaintOrder");
        QTest::newRow("empty paint order") << false;
        QTest::newRow("paint order kept") << true;
    }
    void openBuildsMissingPaintOrder()
    {
        QFETCH(bool, withPaintOrder);
        const QString path = writeSample("sample.draft", withPaintOrder);
        OnOpenDocAction::fire(window, path);
        SingleDoc *d = document();
        QCOMPARE(d->noteRefList()->count(), 3);
        QStringList order;
        for (auto *z : d->zOrderRefList()->list()) {
            GraphicElement *ge = z->geRef();
            order << (dynamic_cast<ShapeRef *>(ge) ? "shape" : dynamic_cast<NoteRef *>(ge) ? "note" : "link");
        }
        const QStringList expected = withPaintOrder
                                         ? QStringList{"note", "shape", "note", "shape", "note", "link"}
                                         : QStringList{"shape", "shape", "note", "note", "note", "link"};
        QCOMPARE(order, expected);
        if (!withPaintOrder) {
            QCOMPARE(d->zOrderRefList()->at(0)->geRef(), static_cast<GraphicElement *>(d->shapeRefList()->at(0)));
            QCOMPARE(d->zOrderRefList()->at(2)->geRef(), static_cast<GraphicElement *>(d->noteRefList()->at(0)));
        }
        QVERIFY(SingleDocUtil::instance()->undoList.isEmpty());
        QVERIFY(!props()->modified());
        QCOMPARE(props()->lastFile(), path);
        QCOMPARE(recentFiles().first(), path);
    }

    void openWithCancelledDialogChangesNothing()
    {
        changeDocument(QStringLiteral("marked"));
        dialogs.answers << 1 << QString();
        OnOpenDocAction::fire(window, QString());
        QCOMPARE(dialogs.asked.last().text, QStringLiteral("选择打开的文件"));
        QCOMPARE(document()->props()->fontName(), QStringLiteral("marked"));
        QVERIFY(props()->modified());
    }

    // The unreadable file is never written over: not by auto-save, not by the next save.
    void failedOpenLeavesTheFileAlone()
    {
        const QString path = file("broken.draft");
        const QByteArray garbage("{\"majorVersion\": 1, \"minorVersion\": 0, \"type\": \"SingleDoc\", \"oid\": ");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        OnOpenDocAction::fire(window, path);
        QVERIFY(dialogs.texts().contains(QStringLiteral("读取文件失败！")));
        QVERIFY(props()->lastFile().isEmpty());
        QVERIFY(!props()->modified());
        QCOMPARE(document()->layerList()->count(), 10);

        changeDocument();
        timers.advance(6000);
        QCOMPARE(readAll(path), garbage);
        QVERIFY(!QFile::exists(path + ".bak"));

        dialogs.answers << QString();
        OnSaveDocAction::fire(window);
        QCOMPARE(dialogs.asked.last().text, QStringLiteral("选择保存的文件"));
        QCOMPARE(readAll(path), garbage);
    }

    // A file that does not read, opened from a document that has a file: the question about that
    // document comes once, before the read. While "读取文件失败！" shows (its own event loop runs
    // what was posted), the window already holds the new untitled document, unmodified; nothing
    // is asked after it, and neither file is written.
    void failedOpenEndsInANewDocument_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("chosen");
        const QByteArray notJson("{\"noteList\": [ broken");
        const QByteArray wrongVersion("{\"majorVersion\": 2, \"minorVersion\": 0, \"oid\": 1, \"type\": \"SingleDoc\"}");
        QTest::newRow("not JSON, chosen in the dialog") << notJson << false << true;
        QTest::newRow("not JSON, named (recent list), after 不保存") << notJson << true << false;
        QTest::newRow("wrong version, named") << wrongVersion << false << false;
        QTest::newRow("wrong version, chosen, after 不保存") << wrongVersion << true << true;
    }
    void failedOpenEndsInANewDocument()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, modified);
        QFETCH(bool, chosen);
        const QString previous = writeSample("previous.draft", true);
        OnOpenDocAction::fire(window, previous);
        QCOMPARE(props()->lastFile(), previous);
        const QByteArray previousBytes = readAll(previous);
        const QString path = file("unreadable.draft");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        if (modified) {
            changeDocument();
            dialogs.answers << 1;
        }
        if (chosen)
            dialogs.answers << path;
        dialogs.asked.clear();

        UpdateProbe probe;
        int layersShown = -1;
        QString fileShown = QStringLiteral("unset");
        bool modifiedShown = true, modifiedAfterItsLoop = true, flagShown = true;
        dialogs.showing = [&](const DialogRequest &r) {
            if (r.kind != DialogRequest::Information)
                return;
            layersShown = document()->layerList()->count();
            fileShown = props()->lastFile();
            modifiedShown = props()->modified();
            flagShown = probe.flags.isEmpty() || probe.flags.last();
            QCoreApplication::sendPostedEvents();
            modifiedAfterItsLoop = props()->modified();
        };
        OnOpenDocAction::fire(window, chosen ? QString() : path);
        dialogs.showing = nullptr;

        QList<DialogRequest::Kind> kinds;
        for (const DialogRequest &r : dialogs.asked)
            kinds << r.kind;
        QList<DialogRequest::Kind> expected;
        if (modified)
            expected << DialogRequest::SaveDiscardCancel;
        if (chosen)
            expected << DialogRequest::OpenFile;
        expected << DialogRequest::Information;
        QCOMPARE(kinds, expected);
        QCOMPARE(dialogs.asked.last().text, QStringLiteral("读取文件失败！"));
        QCOMPARE(layersShown, 10);
        QCOMPARE(fileShown, QString());
        QVERIFY(!modifiedShown);
        QVERIFY(!flagShown);
        QVERIFY(!modifiedAfterItsLoop);

        QCOMPARE(document()->layerList()->count(), 10);
        QCOMPARE(document()->noteList()->count(), 0);
        QVERIFY(props()->lastFile().isEmpty());
        QVERIFY(!props()->modified());
        QVERIFY(SingleDocUtil::instance()->undoList.isEmpty());
        QCOMPARE(probe.flags.last(), false);
        timers.advance(6000);
        QCOMPARE(readAll(path), content);
        QCOMPARE(readAll(previous), previousBytes);
        QVERIFY(!QFile::exists(path + ".bak"));
        QVERIFY(dialogs.answers.isEmpty());
    }

    void openedDocumentIsNotWrittenBack()
    {
        const QString path = writeSample("quiet.draft", true);
        const QByteArray bytes = readAll(path);
        OnOpenDocAction::fire(window, path);
        timers.advance(6000);
        QCOMPARE(readAll(path), bytes);
        QVERIFY(!QFile::exists(path + ".bak"));
    }

    void autoSaveAfterTheLastChange()
    {
        const QString path = writeSample("auto.draft", true);
        OnOpenDocAction::fire(window, path);
        UpdateProbe probe;
        changeDocument("first");
        timers.advance(4000);
        changeDocument("second");
        timers.advance(4000);
        changeDocument("third");
        changeDocument("fourth");
        // One delayed call in flight, however many changes came.
        QCOMPARE(timers.pending.size(), 1);
        timers.advance(4999);
        QCOMPARE(probe.modifiedFalse, 0);
        QVERIFY(!readAll(path).contains("first"));
        timers.advance(1);
        QCOMPARE(probe.modifiedFalse, 1);
        QVERIFY(readAll(path).contains("fourth"));
        QVERIFY(!props()->modified());
        timers.advance(20000);
        QCOMPARE(probe.modifiedFalse, 1);
        QVERIFY(timers.pending.isEmpty());
    }

    // The text of an auto-save is written a slice at a time: a change between two slices
    // leaves it for the next auto-save, which saves the change too.
    void autoSaveLeavesATextChangedMeanwhile()
    {
        const QString path = writeSample("slices.draft", true);
        OnOpenDocAction::fire(window, path);
        autoSaveCtx()->sliceMs = 0;
        const QByteArray before = readAll(path);
        changeDocument("first");
        timers.advance(4999);
        QVERIFY(timers.runNext()); // the auto-save: its first slice
        QVERIFY(autoSaveCtx()->saving);
        QVERIFY(!timers.pending.isEmpty());
        changeDocument("second");
        QVERIFY(timers.runNext()); // the next slice sees the change
        QVERIFY(!autoSaveCtx()->saving);
        QCOMPARE(readAll(path), before);
        timers.advance(6000);
        QVERIFY(readAll(path).contains("second"));
        QVERIFY(!props()->modified());
        autoSaveCtx()->sliceMs = 15;
    }

    // A change while the file is written on the other thread: the file holds what was written,
    // the document stays modified and is saved again.
    void autoSaveKeepsAChangeMadeWhileWriting()
    {
        const QString path = writeSample("writing.draft", true);
        OnOpenDocAction::fire(window, path);
        changeDocument("first");
        timers.advance(4999);
        QVERIFY(timers.runNext()); // the auto-save
        while (autoSaveCtx()->saving && !timers.pending.isEmpty())
            QVERIFY(timers.runNext());
        QVERIFY(autoSaveCtx()->saving); // the text is done, the file is being written
        changeDocument("second");
        UpdateProbe probe;
        SingleDocUtil::instance()->finishBackgroundWrite();
        QVERIFY(!autoSaveCtx()->saving);
        QVERIFY(readAll(path).contains("first"));
        QVERIFY(!readAll(path).contains("second"));
        QVERIFY(QFile::exists(path + ".bak"));
        QVERIFY(props()->modified());
        // the title keeps its "*"
        QCOMPARE(probe.flags, QList<bool>{true});
        timers.advance(6000);
        QVERIFY(readAll(path).contains("second"));
        QVERIFY(!props()->modified());
    }

    // Another program (another window on the same file) wrote the file since this window opened
    // it: auto-save leaves it alone and the document stays modified; "保存" asks whether to write
    // over it, save under another name or do nothing. A file that is gone is simply written.
    // Without waiting (the menu and Ctrl+S) the change is found where the file is written, and
    // the question comes once the text is done.
    void fileChangedElsewhere_data()
    {
        QTest::addColumn<bool>("withoutWaiting");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("fileHolds");
        for (bool withoutWaiting : {false, true}) {
            const char *how = withoutWaiting ? "without waiting" : "waiting";
            QTest::addRow("覆盖, %s", how) << withoutWaiting << "written" << QVariantList{0} << "mine";
            QTest::addRow("另存, %s", how) << withoutWaiting << "written"
                                          << QVariantList{1, QStringLiteral("mine.draft")} << "theirs";
            QTest::addRow("另存, dialog cancelled, %s", how)
                << withoutWaiting << "written" << QVariantList{1, QString()} << "theirs";
            QTest::addRow("取消, %s", how) << withoutWaiting << "written" << QVariantList{2} << "theirs";
            QTest::addRow("deleted, %s", how) << withoutWaiting << "deleted" << QVariantList{} << "mine";
        }
    }
    void fileChangedElsewhere()
    {
        QFETCH(bool, withoutWaiting);
        QFETCH(QString, meanwhile);
        QFETCH(QVariantList, answers);
        QFETCH(QString, fileHolds);
        const QString path = writeSample("shared.draft", true);
        OnOpenDocAction::fire(window, path);
        // the other window's save
        const QByteArray opened = readAll(path);
        QByteArray theirs = opened;
        theirs.replace("\"n1\"", "\"n9\"");
        QVERIFY(theirs != opened);
        if (meanwhile == "written") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(theirs), qint64(theirs.size()));
        } else {
            QVERIFY(QFile::remove(path));
        }
        UpdateProbe probe;
        changeDocument("mine");
        timers.advance(6000);
        if (meanwhile == "written") {
            QCOMPARE(readAll(path), theirs);
            QVERIFY(props()->modified());
            QCOMPARE(probe.flags.last(), true); // the title keeps its "*"
        } else {
            QVERIFY(readAll(path).contains("mine"));
        }
        QVERIFY(dialogs.asked.isEmpty());

        changeDocument("mine");
        for (QVariant a : answers)
            dialogs.answers << (a.type() == QVariant::String && !a.toString().isEmpty() ? file(a.toString()) : a);
        runSave<OnSaveDocAction>(withoutWaiting);
        QVERIFY(dialogs.answers.isEmpty());
        if (meanwhile == "written") {
            QCOMPARE(dialogs.asked.first().kind, DialogRequest::OverwriteSaveAsCancel);
            QCOMPARE(dialogs.asked.first().title, QStringLiteral("提示"));
            QCOMPARE(dialogs.asked.first().text,
                     QStringLiteral("文件已被其他程序修改：%1\n是否覆盖？").arg(QDir::toNativeSeparators(path)));
        }
        if (answers.value(0) == 1)
            QCOMPARE(dialogs.asked.value(1).text, QStringLiteral("选择另存的文件"));
        QCOMPARE(dialogs.asked.size(), answers.size());
        const bool savedHere = fileHolds == "mine";
        const bool savedAs = answers.value(1).toString() == "mine.draft";
        if (savedHere) {
            QVERIFY(readAll(path).contains("mine"));
        } else {
            QCOMPARE(readAll(path), theirs);
        }
        if (answers.value(0) == 0)
            QCOMPARE(readAll(path + ".bak"), theirs); // what the other window saved
        QCOMPARE(props()->lastFile(), savedAs ? file("mine.draft") : path);
        QCOMPARE(props()->modified(), !savedHere && !savedAs);
        if (savedAs)
            QVERIFY(readAll(file("mine.draft")).contains("mine"));

        // Once written over, the file is this window's again: the next save asks nothing.
        if (savedHere) {
            dialogs.asked.clear();
            changeDocument("mine again");
            timers.advance(6000);
            QVERIFY(readAll(path).contains("mine again"));
            runSave<OnSaveDocAction>(withoutWaiting);
            QVERIFY(dialogs.asked.isEmpty());
        }
    }

    void autoSaveWaitsForTheUser_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::newRow("note edited in place") << "editing";
        QTest::newRow("colour dialog open") << "dialog";
        QTest::newRow("typing held outside the document") << "typing";
    }
    void autoSaveWaitsForTheUser()
    {
        QFETCH(QString, busy);
        const QString path = writeSample("busy.draft", true);
        OnOpenDocAction::fire(window, path);
        bool typing = busy == "typing";
        setHeldTyping([&typing] { return typing; }, nullptr);
        if (busy == "editing")
            document()->setEditingNoteRef(document()->noteRefList()->at(0));
        else if (busy == "dialog")
            autoSaveCtx()->dialogOpen = true;
        changeDocument("busy");
        timers.advance(15000);
        QVERIFY(!readAll(path).contains("busy"));
        document()->setEditingNoteRef(nullptr);
        autoSaveCtx()->dialogOpen = false;
        typing = false;
        timers.advance(5000);
        setHeldTyping(nullptr, nullptr);
        QVERIFY(readAll(path).contains("busy"));
    }

    // A note open in a window of its own (the markup editor), with nothing typed there, is no
    // edit in the middle of the document: auto-save goes on.
    void autoSaveBesideANoteEditedApart()
    {
        const QString path = writeSample("apart.draft", true);
        OnOpenDocAction::fire(window, path);
        setNoteEditedApart([] { return true; });
        document()->setEditingNoteRef(document()->noteRefList()->at(0));
        changeDocument("apart");
        timers.advance(6000);
        document()->setEditingNoteRef(nullptr);
        setNoteEditedApart(nullptr);
        QVERIFY(readAll(path).contains("apart"));
    }

    // Closing the shown window with unsaved changes asks first. The question stays open for
    // seven seconds: auto-save waits behind it, so "不保存" leaves the file as it was before the
    // change, and after "取消" auto-save goes on.
    void closeQuestionHoldsAutoSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("不保存") << 1;
        QTest::newRow("取消") << 2;
    }
    void closeQuestionHoldsAutoSave()
    {
        QFETCH(int, answer);
        const QString path = writeSample("closing.draft", true);
        OnOpenDocAction::fire(window, path);
        const QByteArray before = readAll(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        changeDocument("drawn");
        QByteArray whileAsked;
        bool modifiedWhileAsked = false;
        int questions = 0;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            if (r.kind != DialogRequest::SaveDiscardCancel)
                return QVariant();
            ++questions;
            timers.advance(7000);
            whileAsked = readAll(path);
            modifiedWhileAsked = props()->modified();
            return answer;
        });
        const bool closed = window->close();
        dialogs.install();
        QCOMPARE(questions, 1);
        QCOMPARE(whileAsked, before);
        QVERIFY(modifiedWhileAsked);
        QCOMPARE(closed, answer == 1);
        QCOMPARE(window->isVisible(), answer != 1);
        QCOMPARE(readAll(path), before);
        if (answer == 2) {
            timers.advance(5000);
            QVERIFY(readAll(path).contains("drawn"));
            QVERIFY(!props()->modified());
        }
        window->hide();
    }

    // "保存" without waiting returns before the file is written, and the document counts as
    // unsaved (title "*", the questions before it goes) until it is. Whatever happens meanwhile,
    // the file ends as a save at once would write the document, with the previous file as its
    // ".bak" copy, or the save fails as one would.
    void saveWithoutWaiting_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a change while the text is written") << "text";
        QTest::newRow("a change while the file is written") << "file";
        QTest::newRow("an auto-save that had begun its text") << "auto-save";
        QTest::newRow("no .bak copy can be made") << "no copy";
    }
    void saveWithoutWaiting()
    {
        QFETCH(QString, meanwhile);
        const QString path = writeSample(QStringLiteral("unhurried %1.draft").arg(QTest::currentDataTag()), true);
        OnOpenDocAction::fire(window, path);
        const QByteArray previous = readAll(path);
        autoSaveCtx()->sliceMs = 0;
        changeDocument(QStringLiteral("pressed"));
        if (meanwhile == "auto-save") {
            timers.advance(4999);
            QVERIFY(timers.runNext()); // the auto-save and the first slice of its text
            QVERIFY(autoSaveCtx()->saving);
        }
        if (meanwhile == "no copy")
            QVERIFY(QDir().mkpath(path + ".bak/in the way"));
        UpdateProbe probe;
        {
            const ui::SaveWithoutWaiting scope;
            OnSaveDocAction::fire(window);
        }
        // an auto-save under way gives way to it
        QVERIFY(!autoSaveCtx()->saving);
        QCOMPARE(readAll(path), previous);
        QVERIFY(documentSaveUnderWay());
        QVERIFY(ui::documentUnsaved());
        QVERIFY(!probe.flags.contains(false));
        if (meanwhile == "text") {
            QVERIFY(timers.runNext());
            changeDocument(QStringLiteral("meanwhile"));
        }
        bool changedLate = false;
        if (meanwhile == "file") {
            runSlices();
            // the text is done, the file is being written
            QVERIFY(documentSaveUnderWay());
            changeDocument(QStringLiteral("meanwhile"));
            changedLate = true;
        }
        letSavesEnd();
        autoSaveCtx()->sliceMs = 15;
        if (meanwhile == "no copy") {
            QVERIFY(dialogs.texts().contains(QStringLiteral("保存失败！")));
            QCOMPARE(readAll(path), previous);
            QVERIFY(QFileInfo(path + ".bak").isDir());
            QVERIFY(props()->modified());
            QVERIFY(!probe.flags.contains(false));
            QVERIFY(QDir(path + ".bak").removeRecursively());
            return;
        }
        QVERIFY(dialogs.asked.isEmpty());
        const QByteArray saved = readAll(path);
        QVERIFY(saved.contains(meanwhile == "text" ? "meanwhile" : "pressed"));
        QCOMPARE(saved.contains("meanwhile"), meanwhile == "text");
        QCOMPARE(readAll(path + ".bak"), previous);
        QCOMPARE(props()->modified(), changedLate);
        QCOMPARE(probe.flags.last(), changedLate);
        QCOMPARE(ui::documentUnsaved(), changedLate);
        // the bytes of a save at once
        if (!changedLate) {
            QVERIFY(SingleDocUtil::instance()->save(file("at once.draft")));
            QCOMPARE(readAll(file("at once.draft")), saved);
        }
    }

    // A save asked for while another is under way follows it: after "另存" the document's file is
    // the new one, and "保存" writes there.
    void saveFollowsTheSaveUnderWay()
    {
        const QString path = writeSample("first.draft", true);
        OnOpenDocAction::fire(window, path);
        // each text in one slice
        autoSaveCtx()->sliceMs = 1 << 30;
        const QByteArray previous = readAll(path);
        changeDocument(QStringLiteral("renamed"));
        dialogs.answers << file("second.draft");
        {
            const ui::SaveWithoutWaiting scope;
            OnSaveAsDocAction::fire(window);
            changeDocument(QStringLiteral("then saved"));
            OnSaveDocAction::fire(window);
            OnSaveDocAction::fire(window);
        }
        QCOMPARE(props()->lastFile(), path);
        letSavesEnd();
        autoSaveCtx()->sliceMs = 15;
        QCOMPARE(props()->lastFile(), file("second.draft"));
        QCOMPARE(readAll(path), previous);
        QVERIFY(readAll(file("second.draft")).contains("then saved"));
        // The two presses came while the first save was under way: one save followed, and the
        // ".bak" copy is what "另存" wrote.
        const QByteArray copy = readAll(file("second.draft.bak"));
        QVERIFY(copy.contains("renamed"));
        QVERIFY(!copy.contains("then saved"));
        QVERIFY(!props()->modified());
        QCOMPARE(recentFiles().first(), path);
    }

    // Closing the window while "保存" is under way asks, as with any unsaved change: "保存" brings
    // the save to its end before the window goes, "不保存" leaves the file as it was, "取消" keeps
    // the window and the save goes on.
    void closeDuringASave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("保存") << 0;
        QTest::newRow("不保存") << 1;
        QTest::newRow("取消") << 2;
    }
    void closeDuringASave()
    {
        QFETCH(int, answer);
        const QString path = writeSample(QStringLiteral("quitting %1.draft").arg(QTest::currentDataTag()), true);
        OnOpenDocAction::fire(window, path);
        const QByteArray before = readAll(path);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        autoSaveCtx()->sliceMs = 0;
        changeDocument(QStringLiteral("drawn"));
        {
            const ui::SaveWithoutWaiting scope;
            OnSaveDocAction::fire(window);
        }
        QVERIFY(documentSaveUnderWay());
        dialogs.answers << answer;
        const bool closed = window->close();
        autoSaveCtx()->sliceMs = 15;
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.first().text, QStringLiteral("数据未保存，是否放弃？"));
        QCOMPARE(closed, answer != 2);
        window->hide();
        if (answer == 1) {
            QCOMPARE(readAll(path), before);
            // The program ends here. Were the document replaced instead, the save would end
            // with it.
            dialogs.answers << 1;
            OnNewDocAction::fire(window);
        }
        if (answer == 0) {
            QVERIFY(!documentSaveUnderWay());
            // written once: the ".bak" copy is the file before
            QCOMPARE(readAll(path + ".bak"), before);
        }
        letSavesEnd();
        QCOMPARE(readAll(path).contains("drawn"), answer != 1);
        QCOMPARE(props()->modified(), false);
    }

    void failedSaveThroughDialogStaysModified()
    {
        changeDocument();
        const QString path = file("missing-folder/x.draft");
        dialogs.answers << path;
        OnSaveDocAction::fire(window);
        QVERIFY(dialogs.texts().contains(QStringLiteral("保存失败！")));
        QVERIFY(props()->modified());
        QCOMPARE(props()->lastFile(), path);
        QVERIFY(!QFile::exists(path));
    }


    // A save that fails says so once: the auto-save the same change asked for would fail the
    // same way, so it waits for the next change, which tries again.
    void failedSaveSaysSoOnce_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::newRow("保存") << true;
        QTest::newRow("保存 without waiting") << false;
    }
    void failedSaveSaysSoOnce()
    {
        QFETCH(bool, waits);
        const QString path = writeSample(QStringLiteral("failing %1.draft").arg(QTest::currentDataTag()), true);
        OnOpenDocAction::fire(window, path);
        const QByteArray previous = readAll(path);
        autoSaveCtx()->sliceMs = 0;
        changeDocument(QStringLiteral("pressed"));
        QVERIFY(QDir().mkpath(path + ".bak/in the way"));
        timers.advance(1000);
        if (waits) {
            OnSaveDocAction::fire(window);
        } else {
            const ui::SaveWithoutWaiting scope;
            OnSaveDocAction::fire(window);
        }
        letSavesEnd();
        timers.advance(30000);
        autoSaveCtx()->sliceMs = 15;
        QCOMPARE(dialogs.texts().count(QStringLiteral("保存失败！")), 1);
        QCOMPARE(readAll(path), previous);
        QVERIFY(props()->modified());
        changeDocument(QStringLiteral("again"));
        timers.advance(6000);
        QCOMPARE(dialogs.texts().count(QStringLiteral("保存失败！")), 2);
        QVERIFY(QDir(path + ".bak").removeRecursively());
        changeDocument(QStringLiteral("third"));
        timers.advance(6000);
        QVERIFY(readAll(path).contains("third"));
        QVERIFY(!props()->modified());
    }
    void linkColourButton_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("shown");
        QTest::newRow("layer 3") << 3 << true;
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("past the last layer") << 10 << false;
    }
    void linkColourButton()
    {
        QFETCH(int, selected);
        QFETCH(bool, shown);
        document()->props()->setSelectedLayer(selected);
        const QString path = file("layers.draft");
        QVERIFY(SingleDocUtil::instance()->save(path));
        QColor sentinel(1, 2, 3);
        window->setLinkColorButton(QString(), &sentinel);
        OnOpenDocAction::fire(window, path);
        QCOMPARE(window->linkColorButtonColour(), shown ? QColor(80, 255, 0) : sentinel);
    }

    void changesRefreshOncePerBurst()
    {
        UpdateProbe probe;
        Note *note = SingleDocUtil::instance()->createNote();
        for (int i = 0; i < 20; ++i)
            note->modifyText(QString::number(i));
        QCOMPARE(probe.modifiedTrue, 20);
        QCOMPARE(rebuilds.value(RebuildTarget::PropertiesWindow), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rebuilds.value(RebuildTarget::PropertiesWindow), 1);
        QCOMPARE(rebuilds.value(RebuildTarget::PropertiesToolPanel), 1);
        QCOMPARE(rebuilds.value(RebuildTarget::Outline), 0);

        TopicFolder *folder = SingleDocUtil::instance()->createTopicFolder();
        folder->modifyTopicName("a");
        folder->modifyTopicName("b");
        QVERIFY(docDataChangedCtx()->outlineRefreshPending);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rebuilds.value(RebuildTarget::Outline), 1);
        QVERIFY(!docDataChangedCtx()->outlineRefreshPending);
        QVERIFY(!docDataChangedCtx()->refreshPosted);
    }

    // "新建" and "打开" build the panels for the document they show, once: the refresh that making
    // the document posted finds nothing left to do. A change right after still refreshes them.
    void replacingTheDocumentBuildsThePanelsOnce_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("changedAfter");
        QTest::newRow("新建") << false << false;
        QTest::newRow("打开") << true << false;
        QTest::newRow("新建, then a change") << false << true;
        QTest::newRow("打开, then a change") << true << true;
    }
    void replacingTheDocumentBuildsThePanelsOnce()
    {
        QFETCH(bool, open);
        QFETCH(bool, changedAfter);
        // (writing the sample ends in a new document of its own)
        const QString sample = writeSample("sample.draft", true);
        changeDocument();
        QCoreApplication::sendPostedEvents();
        props()->setModified(false);
        rebuilds.clear();
        if (open)
            OnOpenDocAction::fire(window, sample);
        else
            OnNewDocAction::fire(window);
        QCOMPARE(document()->noteRefList()->count(), open ? 3 : 0);
        if (changedAfter)
            changeDocument();
        QCoreApplication::sendPostedEvents();
        const int expected = changedAfter ? 2 : 1;
        QCOMPARE(rebuilds.value(RebuildTarget::PropertiesToolPanel), expected);
        QCOMPARE(rebuilds.value(RebuildTarget::PropertiesWindow), expected);
        QCOMPARE(rebuilds.value(RebuildTarget::Outline), 1);
        QVERIFY(!docDataChangedCtx()->refreshPosted);
    }

    // A change of a setting ends an in-place edit; inside EditSurvivesConfigChanges, nested too,
    // the edit goes on. Either way the change is saved.
    void configChangeInsideTheScopeKeepsTheEdit()
    {
        int ended = 0;
        auto *probe = com::vorlen::utils::makeWhile(
            [] { return true; }, ui::crud::OnFinishEditNote::create([&ended](MainWindow *) { ++ended; }));
        probe->start();
        {
            const EditSurvivesConfigChanges outer;
            {
                const EditSurvivesConfigChanges inner;
                props()->modifyPenWidth(5);
            }
            QVERIFY(EditSurvivesConfigChanges::active());
            props()->modifyPenWidth(6);
        }
        QVERIFY(!EditSurvivesConfigChanges::active());
        QCOMPARE(ended, 0);
        QVERIFY(docDataChangedCtx()->configSavePosted);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!docDataChangedCtx()->configSavePosted);
        const QJsonObject saved = QJsonDocument::fromJson(readAll(file("config.json"))).object();
        QCOMPARE(saved["props"].toObject()["penWidth"].toObject()["value"].toInt(), 6);

        props()->modifyPenWidth(7);
        QCOMPARE(ended, 1);
        QCoreApplication::sendPostedEvents();
        probe->detachAll();
        com::vorlen::utils::deleteFlow(probe);
    }

    void staleCachedPictures()
    {
        setCachedPictureRelease([this](quint64 h) { released << h; });
        SingleDocUtil *u = SingleDocUtil::instance();
        Shape *shape = u->createShape();
        ShapeRef *a = u->createShapeRef(nullptr, shape);
        ShapeRef *b = u->createShapeRef(nullptr, shape);
        shape->appendToShapeRefList(a);
        shape->appendToShapeRefList(b);
        auto paint = [&] {
            a->setPainted(true);
            b->setPainted(true);
            if (!a->pixmap())
                a->setPixmap(7);
            if (!b->pixmap())
                b->setPixmap(8);
        };
        paint();
        shape->modifySvg("<svg/>");
        QVERIFY(!a->painted() && !b->painted());
        QCOMPARE(a->pixmap(), quint64(7));
        QVERIFY(released.isEmpty());

        paint();
        document()->props()->modifyZm(150);
        QVERIFY(!a->painted() && !b->painted());

        paint();
        a->modifyBorder(3);
        QCOMPARE(released, QList<quint64>{7});
        QCOMPARE(a->pixmap(), quint64(0));
        QVERIFY(!a->painted() && b->painted());

        b->modifyRemoveOnce();
        QCOMPARE(released, (QList<quint64>{7, 8}));
    }

    void unreadableConfigMovedAside_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("goodBackup");
        QTest::newRow("neither readable") << QByteArray("{ not json") << false;
        QTest::newRow("backup readable") << QByteArray("{ not json") << true;
        QTest::newRow("wrong version") << QByteArray("{\"majorVersion\": 2, \"minorVersion\": 0}") << false;
    }
    void unreadableConfigMovedAside()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, goodBackup);
        QTemporaryDir here;
        const QString path = here.filePath("config.json");
        props()->modifyLastFile(file("remembered.draft"));
        QVERIFY(ConfigUtil::instance()->save(path + ".bak.tmp"));
        props()->modifyLastFile(QString());
        if (goodBackup)
            QVERIFY(QFile::rename(path + ".bak.tmp", path + ".bak"));
        else
            QFile(path + ".bak").open(QIODevice::WriteOnly); // empty: unreadable too
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config);
        }
        ConfigUtil::setFilePath(path);
        loadOrCreateConfig();
        ConfigUtil::setFilePath(file("config.json"));

        QCOMPARE(readAll(path + ".unreadable"), config);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(props()->lastFile(), goodBackup ? file("remembered.draft") : QString());
        props()->modifyLastFile(QString());
    }
};

QTEST_MAIN(TestDocActions)
#include "tst_docactions.moc"
