/*
 * Checks how the settings are saved to and loaded from a JSON file, and how the list of recent
 * files is kept. Each test works in its own temporary folder on a fresh tree held by the shared
 * ConfigUtil instance. A successful load puts a new root in place, while a refused one must leave
 * the root, its context and the open transaction as they were. Saving keeps the previous file as a
 * ".bak" copy, from which an empty settings file can be restored. The recent-file tests set
 * lastFile, call addRecentFile() and then look at the list, the recorded operations and the number
 * of menu refills.
 */
#include <QtTest>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "shell/events/menuevents.h"
#include "shell/flow/flow.h"
#include "configtestutil.h"
#include "docmodel/filetesting.h"
#include "support/filesizelimit.h"

using filetesting::readAll;
using filetesting::versionErrors;
using filetesting::writeAll;
using namespace com::vorlen::pinwell::config;
using namespace com::vorlen::doc;
using com::vorlen::pinwell::ui::framework::OnBuildRecentFileList;
using configtest::freshConfig;
using com::vorlen::utils::deleteFlow;
using com::vorlen::utils::makeLoop;

namespace {

// Text that does not parse gives an empty object, so a broken file shows up as missing members in
// the checks that follow.
QJsonObject readObject(const QString &path) { return QJsonDocument::fromJson(readAll(path)).object(); }

// QJsonObject::keys() returns its keys sorted, so this list has to stay in ascending order. A
// property that becomes part of the saved file must be added at its sorted place. Properties that
// are not saved, such as zoom, must not appear.
QStringList savedPropsKeys()
{
    return {"backgroundDraw", "dblclkAction", "fill", "fillColor", "fps", "installationId", "lastFile", "lastLog",
            "localPython", "oid", "penColor", "penWidth", "pid", "pythonPath", "pythonRender",
            "selectBackgroundGe", "shapeMLMode", "shiftLinkShape", "showConnectArrow", "showNotConnected",
            "showPropsToolBar", "showZOrder", "svgLibPath", "textMode", "type", "updateKey", "useDefaultStyle",
            "version"};
}

// Raised by the flow started in initTestCase() and set back to 0 before each test. It stands
// outside the class so that the callback needs no capture.
int recentMenuBuilds = 0;

} // namespace

// QtTest calls initTestCase() and cleanupTestCase() once, but init() and cleanup() around each
// test and each data row. The menu flow therefore lives through the whole run, while the folder is
// owned by a single test or row.
class TestConfigUtil : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    // Valid only between init() and cleanup(), while m_dir exists.
    QString path() const { return m_dir->filePath("config.json"); }
    // Hears every refill of the recent-file menu.
    com::vorlen::utils::GU *m_menuFlow = nullptr;

private slots:
    void initTestCase()
    {
        // Only events with a null menu are counted, which is what the addRecentFile(nullptr) calls
        // below are expected to cause.
        m_menuFlow = makeLoop(OnBuildRecentFileList::create([](MainWindow *, QMenu *menu) {
            if (!menu)
                ++recentMenuBuilds;
        }));
        m_menuFlow->start();
    }
    void cleanupTestCase() { deleteFlow(m_menuFlow); }

    void init()
    {
        // A new folder each time keeps a ".bak" or a leftover file of one test from changing the
        // result of the next.
        m_dir = new QTemporaryDir();
        QVERIFY(m_dir->isValid());
        freshConfig();
        // The list of reported errors is shared between tests. Without clearing it, a message from
        // one data row would fail the next row that expects none.
        versionErrors().clear();
        recentMenuBuilds = 0;
    }
    void cleanup()
    {
        // QTemporaryDir removes its folder and everything in it when it is destroyed.
        delete m_dir;
        m_dir = nullptr;
    }

    void savedFileLayout()
    {
        ConfigUtil *u = ConfigUtil::instance();
        Config *c = ConfigUtil::currentConfig();
        // The values differ from the defaults, so the checks below cannot be met by a file that
        // holds only defaults. showLastClick is left alone to show that an unchanged option is
        // written too.
        c->props()->setPenWidth(5);
        c->props()->setTextMode(int(TextModeConfig::OX_TEXT));
        c->props()->setPenColor(new QColor(1, 2, 3, 4));
        c->props()->setZoom(50);
        c->props()->setLastFile("/docs/a.draft");
        c->options()->setCheckUpdate(false);
        u->createRecentFile()->setName("/docs/a.draft");
        u->createTemplateFile()->setName("/docs/t.draft");
        QVERIFY(u->save(path()));

        const QByteArray bytes = readAll(path());
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        QVERIFY(doc.isObject());
        // Four spaces per level and members in ascending key order, exactly as written.
        QCOMPARE(bytes, doc.toJson(QJsonDocument::Indented));
        // The number after "oid" is left out of the comparison because the test does not fix which
        // id the root gets.
        QVERIFY(bytes.startsWith("{\n    \"majorVersion\": 1,\n    \"minorVersion\": 0,\n    \"oid\": "));
        QVERIFY(bytes.contains("\n        \"backgroundDraw\": {\n            \"oid\": "));

        const QJsonObject top = doc.object();
        QCOMPARE(top.keys(), QStringList({"majorVersion", "minorVersion", "oid", "options", "pid", "props",
                                          "recentFileList", "templateFileList", "type"}));
        QCOMPARE(top.value("type").toString(), QString("Config"));
        const QJsonObject props = top.value("props").toObject();
        QCOMPARE(props.keys(), savedPropsKeys());
        QCOMPARE(props.value("type").toString(), QString("ConfigProps"));
        // A simple property is written as an object of its own, with the setting under "value".
        QCOMPARE(props.value("penWidth").toObject().value("value").toInt(), 5);
        QCOMPARE(props.value("textMode").toObject().value("type").toString(), QString("TextModeConfig"));
        // Enum settings are held as int in memory but saved by name, so the numbers behind them
        // are not part of the file format.
        QCOMPARE(props.value("textMode").toObject().value("value").toString(), QString("OX_TEXT"));
        QCOMPARE(props.value("dblclkAction").toObject().value("value").toString(), QString("NEW_NOTE"));
        const QJsonObject pen = props.value("penColor").toObject();
        // A colour has no "value" member: its four channels are written directly beside its ids
        // and type.
        QCOMPARE(pen.keys(), QStringList({"alpha", "blue", "green", "oid", "red", "type"}));
        QCOMPARE(pen.value("red").toInt(), 1);
        QCOMPARE(pen.value("alpha").toInt(), 4);
        QCOMPARE(props.value("version").toObject().value("type").toString(), QString("ulong"));
        const QJsonObject options = top.value("options").toObject();
        QCOMPARE(options.value("checkUpdate").toObject().value("value").toBool(), false);
        QCOMPARE(options.value("showLastClick").toObject().value("value").toBool(), true);
        const QJsonArray recent = top.value("recentFileList").toArray();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.at(0).toObject().value("type").toString(), QString("RecentFile"));
        QCOMPARE(recent.at(0).toObject().value("name").toObject().value("value").toString(),
                 QString("/docs/a.draft"));
        // The parent id of an entry is that of the root, since the list itself is a plain array
        // without an id.
        QCOMPARE(recent.at(0).toObject().value("pid").toInt(), top.value("oid").toInt());
        QCOMPARE(top.value("templateFileList").toArray().size(), 1);
    }

    void loadReadsSavedKeysOnly()
    {
        ConfigUtil *u = ConfigUtil::instance();
        Config *c = ConfigUtil::currentConfig();
        c->props()->setPenWidth(9);
        c->props()->setShapeMLMode(int(ShapeMLMode::PYTHON));
        c->props()->setFillColor(new QColor(5, 6, 7, 8));
        // 123456789012 does not fit in 32 bits but is below 2 to the power of 53, so a JSON number
        // read as a double still holds it exactly.
        c->props()->setVersion(123456789012ULL);
        c->options()->setShowLastClick(false);
        u->createRecentFile()->setName("/r/1.draft");
        u->createRecentFile()->setName("/r/2.draft");
        QVERIFY(u->save(path()));

        // Back to defaults before loading, so that the values checked below can come only from the
        // file.
        Config *before = freshConfig();
        before->props()->setZoom(250); // not saved: a load does not carry it over either
        QVERIFY(u->load(path()));
        Config *after = ConfigUtil::currentConfig();
        // A load builds a new root instead of filling the current one, so pointers into the old
        // tree must be fetched again afterwards.
        QVERIFY(after != before);
        QCOMPARE(after->util(), static_cast<NewDeUtil *>(u));
        QCOMPARE(after->props()->penWidth(), 9);
        QCOMPARE(after->props()->shapeMLMode(), 3);
        // Both sides are QColor values, so this compares the channels and not the pointers.
        QCOMPARE(*after->props()->fillColor(), QColor(5, 6, 7, 8));
        QCOMPARE(after->props()->version(), 123456789012ULL);
        // The default of 100, not the 250 set on the old root: what is not saved starts afresh
        // with each load.
        QCOMPARE(after->props()->zoom(), 100);
        QCOMPARE(after->props()->lastOx(), 100);
        QVERIFY(!after->options()->showLastClick());
        QCOMPARE(after->recentFileList()->count(), 2);
        QCOMPARE(after->recentFileList()->at(1)->name(), QString("/r/2.draft"));
        // Elements deep in the loaded tree need their link to the ConfigUtil too, not only the
        // root.
        QCOMPARE(after->recentFileList()->at(1)->util(), static_cast<NewDeUtil *>(u));
        // The old root's removal is recorded in the open transaction.
        QCOMPARE(configtest::pendingOperations().last()->type, OpDelete);
        // New elements get ids above the file's.
        int top = readObject(path()).value("oid").toInt();
        // The loaded root is registered under the same id that the file gives it.
        QCOMPARE(u->context->idOf(after), top);
    }

    // Starts from a valid saved file and damages it in four ways that a load must tolerate: a
    // missing property, an unknown enum name, a missing list and an unknown member.
    void missingAndUnknownMembersKeepDefaults()
    {
        ConfigUtil *u = ConfigUtil::instance();
        QVERIFY(u->save(path()));
        QJsonObject top = readObject(path());
        QJsonObject props = top.value("props").toObject();
        props.remove("penWidth");
        QJsonObject textMode = props.value("textMode").toObject();
        // No enum entry has this name, so the setting falls back to 0 instead of making the load
        // fail.
        textMode.insert("value", "BOGUS");
        props.insert("textMode", textMode);
        top.insert("props", props);
        top.remove("recentFileList");
        top.insert("unknownMember", 42);
        writeAll(path(), QJsonDocument(top).toJson());

        // With 77 in the old root, the expected 2 shows that a missing property takes its default
        // and not the value from before the load.
        ConfigUtil::currentConfig()->props()->setPenWidth(77);
        QVERIFY(u->load(path()));
        QCOMPARE(ConfigUtil::currentConfig()->props()->penWidth(), 2);
        QCOMPARE(ConfigUtil::currentConfig()->props()->textMode(), 0);
        QCOMPARE(ConfigUtil::currentConfig()->recentFileList()->count(), 0);
    }

    void saveTwiceKeepsFirstInBackup()
    {
        ConfigUtil *u = ConfigUtil::instance();
        ConfigUtil::currentConfig()->props()->setPenWidth(3);
        QVERIFY(u->save(path()));
        const QByteArray first = readAll(path());
        ConfigUtil::currentConfig()->props()->setPenWidth(4);
        QVERIFY(u->save(path()));
        // The copy holds the bytes the file had just before the latest save, here those with a pen
        // width of 3.
        QCOMPARE(readAll(path() + ".bak"), first);
        QVERIFY(readAll(path()) != first);
    }

    void emptyFileIsRestoredFromBackup()
    {
        ConfigUtil *u = ConfigUtil::instance();
        ConfigUtil::currentConfig()->props()->setFps(33);
        QVERIFY(u->save(path()));
        const QByteArray saved = readAll(path());
        // QFile::copy() does not overwrite, so its success also shows that a first save, with no
        // previous file, leaves no ".bak".
        QVERIFY(QFile::copy(path(), path() + ".bak"));
        writeAll(path(), QByteArray());

        // Resets fps, so the 33 below can have come only from the backup.
        freshConfig();
        QVERIFY(u->load(path()));
        QCOMPARE(ConfigUtil::currentConfig()->props()->fps(), 33);
        // Loading also repairs the file on disk, byte for byte, rather than only reading the
        // settings from the copy.
        QCOMPARE(readAll(path()), saved);
    }

    // The empty file is what is left: it stays, and the load fails.
    void emptyFileWithoutBackupFails()
    {
        writeAll(path(), QByteArray());
        Config *root = freshConfig();
        root->props()->setFps(44);
        QVERIFY(!ConfigUtil::instance()->load(path()));
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(ConfigUtil::currentConfig(), root);
        QCOMPARE(root->props()->fps(), 44);
        // An empty file makes the load fail without being reported as a wrong version.
        QVERIFY(versionErrors().isEmpty());
        // The empty file must not block later saves of the settings still in memory.
        QVERIFY(ConfigUtil::instance()->save(path()));
        QVERIFY(QFile::exists(path()));
    }

    // versionError tells two kinds of refusal apart. Text that parses but lacks an accepted
    // version is reported, while broken JSON or a wrong structure under a correct version only
    // makes load() return false.
    void refusedFilesKeepTheCurrentRoot_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("versionError");
        // Root members that are the same in most rows, so that those rows differ from an
        // acceptable file only in what their name says.
        const QByteArray body = "\"oid\": 2, \"pid\": 0, \"type\": \"Config\"";
        QTest::newRow("major 2") << QByteArray("{\"majorVersion\": 2, \"minorVersion\": 0, " + body + "}") << true;
        QTest::newRow("major as text") << QByteArray("{\"majorVersion\": \"1\", \"minorVersion\": 0, " + body + "}")
                                       << true;
        // Guards against reading the version with a plain conversion to int, which could let 1.5
        // pass as 1.
        QTest::newRow("major 1.5") << QByteArray("{\"majorVersion\": 1.5, \"minorVersion\": 0, " + body + "}") << true;
        QTest::newRow("no minor") << QByteArray("{\"majorVersion\": 1, " + body + "}") << true;
        // Valid JSON, but an array has no version members, so it counts as a version error and not
        // as a parse error.
        QTest::newRow("top-level array") << QByteArray("[1, 2]") << true;
        // Cut off after the version. The text does not parse, so the version is not judged
        // although the part that is there looks right.
        QTest::newRow("not json") << QByteArray("{\"majorVersion\": 1,") << false;
        QTest::newRow("no oid") << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, \"type\": \"Config\"}")
                                << false;
        QTest::newRow("root of another class")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, \"oid\": 2, \"type\": \"RecentFile\"}") << false;
        // A member of the wrong class refuses the whole file. This is stricter than for an unknown
        // member or enum name, which a load passes over.
        QTest::newRow("props of another class")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, " + body
                          + ", \"props\": {\"oid\": 3, \"type\": \"RecentFile\"}}")
            << false;
        QTest::newRow("list item of another class")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, " + body
                          + ", \"recentFileList\": [{\"oid\": 3, \"type\": \"TemplateFile\"}]}")
            << false;
        QTest::newRow("element owned twice")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, " + body
                          + ", \"recentFileList\": [{\"oid\": 3, \"type\": \"RecentFile\"}],"
                            " \"templateFileList\": [{\"oid\": 3, \"type\": \"RecentFile\"}]}")
            << false;
    }
    void refusedFilesKeepTheCurrentRoot()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, versionError);
        writeAll(path(), text);
        ConfigUtil *u = ConfigUtil::instance();
        Config *root = ConfigUtil::currentConfig();
        // This change and the new entry mark the current tree, so that a root quietly replaced or
        // refilled by the failed load would be noticed.
        root->props()->setPenWidth(12);
        u->createRecentFile()->setName("/kept.draft");
        com::vorlen::serialize::SerializeContext *context = u->context;
        const int operations = configtest::pendingOperations().size();

        QVERIFY(!u->load(path()));
        QCOMPARE(ConfigUtil::currentConfig(), root);
        QCOMPARE(root->props()->penWidth(), 12);
        QCOMPARE(root->recentFileList()->count(), 1);
        // The context maps ids to elements. If a failed load left its own context behind, the ids
        // of the kept tree would no longer resolve.
        QCOMPARE(u->context, context);
        // Even a partly read file must add nothing to the open transaction, or a later undo would
        // replay steps that never took effect.
        QCOMPARE(configtest::pendingOperations().size(), operations);
        // Exactly one message when the version is at fault, and none for the other rows.
        QCOMPARE(versionErrors(), versionError ? QStringList{"版本号错误"} : QStringList());
    }

    // A file that does not exist fails like an unreadable one, without a version message.
    void missingFileFails()
    {
        QVERIFY(!ConfigUtil::instance()->load(m_dir->filePath("absent.json")));
        QVERIFY(versionErrors().isEmpty());
    }

    void failedWriteLeavesThePlaceAlone()
    {
        // A folder standing where the file must go: the write cannot land.
        QVERIFY(QDir(m_dir->path()).mkpath("config.json/inside"));
        QVERIFY(!ConfigUtil::instance()->save(path()));
        QVERIFY(QFileInfo(path()).isDir());
        QVERIFY(QFileInfo(path() + "/inside").isDir());
        // Hidden entries are listed as well, so a temporary file left behind by the failed save
        // would show up here.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{"config.json"});
    }

    // A save whose new file cannot be written (a full disk: room for the copy of the previous
    // file, not for the settings) changes nothing: the previous file stays, and so does the lack
    // of a ".bak" copy. A name near the length limit, too long for "NAME.pinwell-bak.XXXXXXXXXXXX",
    // saves.
    void failedWriteKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fullDisk");
        // 11 is the length of "config.json", and the test uses it to pick that name.
        QTest::newRow("full disk") << 11 << true;
        // With ".bak" the name has 254 bytes, which fits the usual limit of 255 for a file name.
        // The longer pattern adds 25 bytes and would reach 275.
        QTest::newRow("250 bytes") << 250 << false;
    }
    void failedWriteKeepsThePreviousFile()
    {
        QFETCH(int, length);
        QFETCH(bool, fullDisk);
        const QString name = length == 11 ? QString("config.json") : QString(length, QChar('c'));
        const QString file = m_dir->filePath(name);
        ConfigUtil *u = ConfigUtil::instance();
        ConfigUtil::currentConfig()->props()->setFps(1);
        writeAll(file, "previous content");
        bool saved = false;
        // QVERIFY checks the helper's own result, while the result of the save is carried out of
        // the lambda in saved. The row that expects success goes through the same call with an
        // empty mode.
        QVERIFY(whileWritingFails(fullDisk ? "disk" : "", m_dir->path(), 1000, [&] { saved = u->save(file); }));
        QCOMPARE(saved, !fullDisk);
        if (fullDisk) {
            QCOMPARE(readAll(file), QByteArray("previous content"));
            QVERIFY(!QFileInfo::exists(file + ".bak"));
        } else {
            // The save has to put the settings under the long name and not just report success.
            QCOMPARE(readObject(file).value("props").toObject().value("fps").toObject().value("value").toInt(), 1);
            QCOMPARE(readAll(file + ".bak"), QByteArray("previous content"));
        }
        QStringList expected{name};
        if (!fullDisk)
            expected << name + ".bak";
        // The exact listing shows that no temporary file remains in either case. Sorting by name
        // puts the file before its ".bak".
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // Settings whose ".bak" copy cannot be made are not written, as any failed save of them:
    // "config.json" and its copy stay as they were, the settings stay in memory, and the next
    // save that can make its copy writes them.
    void copyThatCannotBeMadeKeepsBothFiles()
    {
        ConfigUtil *u = ConfigUtil::instance();
        QVERIFY(u->save(path()));
        const QByteArray previous = readAll(path());
        // A folder that is not empty cannot be replaced by a file, so making the copy fails while
        // "config.json" itself could still be written.
        QVERIFY(QDir(m_dir->path()).mkpath("config.json.bak/inside"));
        ConfigUtil::currentConfig()->props()->setFps(7);
        QVERIFY(!u->save(path()));
        QCOMPARE(readAll(path()), previous);
        QVERIFY(QFileInfo(path() + ".bak/inside").isDir());
        QCOMPARE(ConfigUtil::currentConfig()->props()->fps(), 7);
        // With the obstacle gone the same save succeeds, without the setting having to be changed
        // again.
        QVERIFY(QDir(path() + ".bak").removeRecursively());
        QVERIFY(u->save(path()));
        // The copy is of the file from the first save. The failed attempt in between has left no
        // trace in it.
        QCOMPARE(readAll(path() + ".bak"), previous);
        QCOMPARE(readObject(path()).value("props").toObject().value("fps").toObject().value("value").toInt(), 7);
    }

    // A fresh configuration has no last file, so addRecentFile() returns without an entry, a menu
    // refill or a notification. It does not even open a transaction, so no empty undo entry can
    // come of it.
    void addRecentFileWithEmptyLastFile()
    {
        int heard = 0;
        ConfigUtil::instance()->setListener([&](NewDocumentElement *, OperationType) { ++heard; });
        ConfigUtil::addRecentFile(nullptr);
        QCOMPARE(ConfigUtil::currentConfig()->recentFileList()->count(), 0);
        QCOMPARE(recentMenuBuilds, 0);
        QCOMPARE(heard, 0);
        QVERIFY(!ConfigUtil::instance()->transaction);
    }

    // An unknown path gets a new entry, which is created at the end of the list, named and then
    // moved to index 0. For the second path the list goes from a to a, b and then to b, a.
    void addRecentFileNewPathGoesFirst()
    {
        Config *c = ConfigUtil::currentConfig();
        c->props()->setLastFile("/a.draft");
        ConfigUtil::addRecentFile(nullptr);
        c->props()->setLastFile("/b.draft");
        ConfigUtil::addRecentFile(nullptr);
        QCOMPARE(c->recentFileList()->count(), 2);
        QCOMPARE(c->recentFileList()->at(0)->name(), QString("/b.draft"));
        QCOMPARE(c->recentFileList()->at(1)->name(), QString("/a.draft"));
        QCOMPARE(recentMenuBuilds, 2);
        // Creation, name, move: the history holds each step.
        QStringList letters;
        for (Operation *o : configtest::pendingOperations())
            letters << ConfigUtil::instance()->operationLetter(o->type);
        // The first entry is already at index 0 when it is created, yet its move is recorded too.
        // setLastFile() adds no letter, as it is not recorded.
        QCOMPARE(letters, QStringList({"C", "U", "M", "C", "U", "M"}));
    }

    // A path already in the list must reuse its entry. The pointer comparison shows that the same
    // element is moved, not removed and created again under the same name.
    void addRecentFileKnownPathMovesToFront()
    {
        ConfigUtil *u = ConfigUtil::instance();
        Config *c = ConfigUtil::currentConfig();
        for (int i = 0; i < 5; ++i)
            u->createRecentFile()->setName(QString("/f%1.draft").arg(i));
        // Index 3 holds "/f3.draft", since the names count from 0.
        RecentFile *third = c->recentFileList()->at(3);
        QList<OperationType> heard;
        u->setListener([&](NewDocumentElement *, OperationType t) { heard.append(t); });
        // The five creations are already in the open transaction, so the checks below compare
        // against this count instead of 0.
        const int before = configtest::pendingOperations().size();

        c->props()->setLastFile("/f3.draft");
        ConfigUtil::addRecentFile(nullptr);
        QCOMPARE(c->recentFileList()->count(), 5);
        QCOMPARE(c->recentFileList()->at(0), third);
        QCOMPARE(recentMenuBuilds, 1);
        // One call on a known path records exactly one operation, the move from 3 to 0, and the
        // listener hears one change.
        QCOMPARE(configtest::pendingOperations().size(), before + 1);
        QCOMPARE(configtest::pendingOperations().last()->type, OpMove);
        QCOMPARE(configtest::pendingOperations().last()->oldIndex, 3);
        QCOMPARE(configtest::pendingOperations().last()->newIndex, 0);
        QCOMPARE(heard.size(), 1);

        // Already first: still recorded and still heard, so the file is saved again.
        ConfigUtil::addRecentFile(nullptr);
        QCOMPARE(c->recentFileList()->at(0), third);
        QCOMPARE(configtest::pendingOperations().size(), before + 2);
        QCOMPARE(heard.size(), 2);
        QCOMPARE(recentMenuBuilds, 2);
    }

    void addRecentFileKeepsThirtyNewest()
    {
        ConfigUtil *u = ConfigUtil::instance();
        Config *c = ConfigUtil::currentConfig();
        // New entries go to the end, so "/old0.draft" is at the front and counts as the newest,
        // and "/old29.draft" is the oldest.
        for (int i = 0; i < 30; ++i)
            u->createRecentFile()->setName(QString("/old%1.draft").arg(i));
        QCOMPARE(c->recentFileList()->count(), 30);
        c->props()->setLastFile("/new.draft");
        ConfigUtil::addRecentFile(nullptr);
        // The new entry briefly makes 31. After its move to the front "/old29.draft" stands at
        // index 30 and is removed, which leaves "/old28.draft" last at index 29.
        QCOMPARE(c->recentFileList()->count(), 30);
        QCOMPARE(c->recentFileList()->at(0)->name(), QString("/new.draft"));
        QCOMPARE(c->recentFileList()->at(1)->name(), QString("/old0.draft"));
        QCOMPARE(c->recentFileList()->at(29)->name(), QString("/old28.draft"));
        QCOMPARE(configtest::pendingOperations().last()->type, OpDelete);
        // The removal is recorded after the move, with the index beyond the thirty that are kept,
        // so an undo can put the entry back there.
        QCOMPARE(configtest::pendingOperations().last()->oldIndex, 30);
    }

    // Paths are compared with case, also on file systems that ignore it, so two spellings of one
    // path give two entries.
    void recentFilesCompareExactly()
    {
        Config *c = ConfigUtil::currentConfig();
        c->props()->setLastFile("/Docs/A.draft");
        ConfigUtil::addRecentFile(nullptr);
        c->props()->setLastFile("/docs/a.draft");
        ConfigUtil::addRecentFile(nullptr);
        QCOMPARE(c->recentFileList()->count(), 2);
        QCOMPARE(c->recentFileList()->at(0)->name(), QString("/docs/a.draft"));
    }
};

// No GUI application is needed: the window and the menu appear here only as pointers, and
// addRecentFile() is given null.
QTEST_GUILESS_MAIN(TestConfigUtil)
#include "tst_configutil.moc"
