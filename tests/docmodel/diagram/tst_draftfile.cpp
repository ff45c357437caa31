// The document file: its layout, the backup copy, the version check, and what a load does with
// files it cannot take (the open document stays as it was).
#include <QtTest>
#include <functional>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagramtest.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/filetesting.h"
#include "support/filesizelimit.h"
#include "docmodel/framework/treejson.h"
#include "../../../fuzz/draftcheck.h"

using filetesting::readAll;
using filetesting::versionErrors;
using filetesting::writeAll;
using namespace diagramtest;
using treejson::withoutPropertyIds;

using Edit = std::function<void(QJsonObject &)>;
Q_DECLARE_METATYPE(Edit)

namespace {

// Every key used anywhere in a JSON value.
void collectKeys(const QJsonValue &v, QSet<QString> *keys)
{
    if (v.isArray()) {
        for (const QJsonValue &item : v.toArray())
            collectKeys(item, keys);
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            keys->insert(it.key());
            collectKeys(it.value(), keys);
        }
    }
}

QJsonValue documentJson()
{
    SingleDocUtil *u = SingleDocUtil::instance();
    return u->singleDocToJson(SingleDocUtil::currentDocument());
}

// The saved JSON of a small document, to be edited into the file a test needs.
QJsonObject savedSample(const QString &path)
{
    Sample s;
    if (!s.util.save(path))
        return QJsonObject();
    return QJsonDocument::fromJson(readAll(path)).object();
}

// Runs `write` as the owner of `files` (mode 0444: the owner may not write them) with `folder`
// theirs to write into, as a user who made their document read-only. Root takes another user's
// ids for it and its own back afterwards; root would write the files anyway. False when the ids
// could not be taken.
bool asOwnerOfReadOnlyFiles(const QString &folder, const QStringList &files, const std::function<void()> &write)
{
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    QStringList present;
    for (const QString &f : files)
        if (QFileInfo::exists(f))
            present << f;
    const QStringList owned = QStringList(present) << folder;
    for (const QString &f : owned)
        if (chown(QFile::encodeName(f).constData(), user, group) != 0)
            return false;
    for (const QString &f : present)
        if (chmod(QFile::encodeName(f).constData(), 0444) != 0)
            return false;
    // the group first, while this process may still change it
    if (root && (setresgid(group, group, 0) != 0 || setresuid(user, user, 0) != 0))
        return false;
    write();
    if (root && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
        qFatal("could not take the ids back");
    for (const QString &f : present)
        chmod(QFile::encodeName(f).constData(), 0644);
    return true;
}

// Runs `write` as a user (not root) who may write the document `file` of another user (root's,
// mode 0666) in a shared folder (everyone's, with the sticky bit, mode 1777), and whose own is
// the ".bak" copy `copy` when there is one: the folder lets this user make files in it, but
// replace only their own. Root only; false when the ids could not be taken.
bool asUserInASharedFolder(const QString &folder, const QString &file, const QString &copy,
                           const std::function<void()> &write)
{
    const uid_t user = 65534;
    const gid_t group = 65534;
    if (chown(QFile::encodeName(folder).constData(), 0, 0) != 0 || chmod(QFile::encodeName(folder).constData(), 01777) != 0)
        return false;
    if (QFileInfo::exists(file)
        && (chown(QFile::encodeName(file).constData(), 0, 0) != 0 || chmod(QFile::encodeName(file).constData(), 0666) != 0))
        return false;
    if (QFileInfo::exists(copy) && chown(QFile::encodeName(copy).constData(), user, group) != 0)
        return false;
    if (setresgid(group, group, 0) != 0 || setresuid(user, user, 0) != 0)
        return false;
    write();
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
        qFatal("could not take the ids back");
    return chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

} // namespace

class TestDraftFile : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    QString path() const { return m_dir->filePath("doc.draft"); }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir();
        QVERIFY(m_dir->isValid());
        freshDocument();
        versionErrors().clear();
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void savedFileLayout()
    {
        Sample s;
        s.noteRefs[1]->setTextMode(int(TextMode::OX_TEXT));
        s.noteRefs[1]->setSelected(true);
        s.noteRefs[1]->setPainted(true);
        s.noteRefs[1]->setPixmap(7);
        s.folder->setExpanded(true);
        s.root->appendToSelectedRefList(s.noteRefs[1]);
        s.root->setEditingNoteRef(s.noteRefs[1]);
        QVERIFY(s.util.save(path()));

        const QByteArray bytes = readAll(path());
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        QVERIFY(doc.isObject());
        // Members in ascending key order, four spaces a level, non-ASCII text as it is.
        QCOMPARE(bytes, doc.toJson(QJsonDocument::Indented));
        QVERIFY(bytes.startsWith("{\n    \"groupList\": [\n        {\n            \"gX\": {\n"));
        QVERIFY(bytes.contains(QString::fromUtf8("\"value\": \"宋体\"").toUtf8()));
        QVERIFY(bytes.contains(QString::fromUtf8("笔记3").toUtf8()));
        QVERIFY(!bytes.contains("\\u"));

        const QJsonObject top = doc.object();
        QCOMPARE(top.keys(), QStringList({"groupList", "layerList", "linkList", "linkRefList", "majorVersion",
                                          "minorVersion", "noteList", "noteRefList", "oid", "pid", "props",
                                          "rootTopic", "schemaList", "shapeList", "shapeRefList", "topicFolderList",
                                          "topicList", "type", "zOrderRefList"}));
        QCOMPARE(top.value("majorVersion"), QJsonValue(1));
        QCOMPARE(top.value("minorVersion"), QJsonValue(0));
        QCOMPARE(top.value("type").toString(), QString("SingleDoc"));
        QCOMPARE(top.value("pid"), QJsonValue(0));
        QCOMPARE(top.value("rootTopic").toObject().value("type").toString(), QString("ref-TopicFolder"));
        QCOMPARE(top.value("noteList").toArray().size(), 5);
        QCOMPARE(top.value("noteRefList").toArray().size(), 6);
        QCOMPARE(top.value("zOrderRefList").toArray().size(), 10);

        // Enumerations as their texts.
        const QJsonObject placed = top.value("noteRefList").toArray().at(1).toObject();
        QCOMPARE(placed.value("textMode").toObject(), (QJsonObject{{"oid", placed.value("textMode")["oid"]},
                                                                    {"type", "TextMode"},
                                                                    {"value", "OX_TEXT"}}));
        QCOMPARE(placed.value("alignment")["value"].toString(), QString("AlignLeft"));
        QCOMPARE(top.value("props")["outline"]["value"].toString(), QString("None"));

        // No unsaved member anywhere.
        QSet<QString> keys;
        collectKeys(top, &keys);
        for (const char *unsaved : {"selected", "pixmap", "painted", "expanded", "selectedRefList", "editingNoteRef"})
            QVERIFY2(!keys.contains(unsaved), unsaved);
    }

    void loadGivesTheSameDocument()
    {
        QPointer<SingleDoc> before;
        QJsonValue written;
        {
            Sample s;
            s.noteRefs[0]->setSelected(true);
            s.folder->setExpanded(true);
            s.noteRefs[2]->setOutline(6); // a value without text
            QVERIFY(s.util.save(path()));
            written = documentJson();
            before = s.root;
        }
        SingleDocUtil *u = SingleDocUtil::instance();
        u->createNote(nullptr);
        u->commit();
        u->createNote(nullptr);

        QVERIFY(u->load(path()));

        SingleDoc *root = SingleDocUtil::currentDocument();
        QVERIFY(!before);
        QCOMPARE(root->util(), static_cast<NewDeUtil *>(u));
        QCOMPARE(root->noteList()->at(3)->util(), static_cast<NewDeUtil *>(u));
        QJsonObject expected = withoutPropertyIds(written).toObject();
        // The outline value without text was written empty and reads back as the default.
        QJsonArray placements = expected["noteRefList"].toArray();
        QJsonObject third = placements[2].toObject();
        third["outline"] = QJsonObject{{"type", "NoteOutline"}, {"value", "None"}};
        placements[2] = third;
        expected["noteRefList"] = placements;
        QCOMPARE(withoutPropertyIds(documentJson()).toObject(), expected);
        QVERIFY(!root->noteRefList()->at(0)->selected());
        QVERIFY(!root->topicFolderList()->at(0)->expanded());
        QCOMPARE(root->noteList()->at(3)->text(), QString::fromUtf8("笔记3"));
        QCOMPARE(root->props()->fontName(), QString::fromUtf8("宋体"));
        // Nothing of the old document's history is left, and new ids go above the file's.
        QVERIFY(!u->transaction);
        QVERIFY(u->undoList.isEmpty() && u->redoList.isEmpty());
        const int highest = u->context->counter();
        QVERIFY(u->context->idOf(u->createNote(nullptr)) > highest);
    }

    void savingTwiceKeepsTheFirstInTheBackup()
    {
        Sample s;
        QVERIFY(s.util.save(path()));
        const QByteArray first = readAll(path());
        s.notes[0]->setText("changed");
        QVERIFY(s.util.save(path()));
        QCOMPARE(readAll(path() + ".bak"), first);
        QVERIFY(readAll(path()) != first);
        QVERIFY(readAll(path()).contains("changed"));
    }

    void emptyFileIsRestoredFromTheBackup()
    {
        {
            Sample s;
            QVERIFY(s.util.save(path()));
        }
        const QByteArray saved = readAll(path());
        QVERIFY(QFile::copy(path(), path() + ".bak"));
        writeAll(path(), QByteArray());
        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        QCOMPARE(SingleDocUtil::currentDocument()->noteList()->count(), 5);
        QCOMPARE(readAll(path()), saved);
    }

    // The empty file is what is left: it stays, and the load fails.
    void emptyFileWithoutBackupStays()
    {
        writeAll(path(), QByteArray());
        Sample s;
        QVERIFY(!s.util.load(path()));
        QVERIFY(QFileInfo(path()).isFile());
        QCOMPARE(SingleDocUtil::currentDocument(), s.root);
        QCOMPARE(s.root->noteList()->count(), 5);
        QVERIFY(versionErrors().isEmpty());
    }

    // A refused file leaves the open document, its ids and its open transaction alone.
    void refusedFilesKeepTheDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("versionError");
        const QByteArray body = "\"oid\": 2, \"pid\": 0, \"type\": \"SingleDoc\", \"props\": {\"oid\": 3, \"type\": "
                                "\"SingleDocProps\"}";
        const QByteArray v10 = "\"majorVersion\": 1, \"minorVersion\": 0, ";
        QTest::newRow("major 2") << "{\"majorVersion\": 2, \"minorVersion\": 0, " + body + "}" << true;
        QTest::newRow("major as text") << "{\"majorVersion\": \"1\", \"minorVersion\": 0, " + body + "}" << true;
        QTest::newRow("minor 1") << "{\"majorVersion\": 1, \"minorVersion\": 1, " + body + "}" << true;
        QTest::newRow("no minor") << "{\"majorVersion\": 1, " + body + "}" << true;
        QTest::newRow("no versions") << "{" + body + "}" << true;
        QTest::newRow("top-level array") << QByteArray("[{\"majorVersion\": 1, \"minorVersion\": 0}]") << true;
        QTest::newRow("not json") << "{" + v10 << false;
        QTest::newRow("no oid") << "{" + v10 + "\"type\": \"SingleDoc\", \"props\": {\"oid\": 3, \"type\": "
                                              "\"SingleDocProps\"}}"
                                << false;
        QTest::newRow("oid 0") << "{" + v10 + "\"oid\": 0, \"type\": \"SingleDoc\"}" << false;
        QTest::newRow("root of another class") << "{" + v10 + "\"oid\": 2, \"type\": \"Note\"}" << false;
        QTest::newRow("root of no class") << "{" + v10 + "\"oid\": 2, \"type\": \"Picture\", \"props\": {\"oid\": 3, "
                                                         "\"type\": \"SingleDocProps\"}}"
                                          << false;
        QTest::newRow("root as a reference") << "{" + v10 + "\"oid\": 2, \"type\": \"ref-SingleDoc\"}" << false;
        QTest::newRow("no props") << "{" + v10 + "\"oid\": 2, \"type\": \"SingleDoc\"}" << false;
        QTest::newRow("props of another class")
            << "{" + v10 + "\"oid\": 2, \"type\": \"SingleDoc\", \"props\": {\"oid\": 3, \"type\": \"Note\"}}" << false;
        QTest::newRow("unknown class in a list")
            << "{" + v10 + body + ", \"noteList\": [{\"oid\": 4, \"type\": \"Picture\"}]}" << false;
        QTest::newRow("element in the wrong list")
            << "{" + v10 + body + ", \"noteList\": [{\"oid\": 4, \"type\": \"Shape\"}]}" << false;
        QTest::newRow("one id twice")
            << "{" + v10 + body
                   + ", \"noteList\": [{\"oid\": 4, \"type\": \"Note\"}], \"shapeList\": [{\"oid\": 4, \"type\": "
                     "\"Shape\"}]}"
            << false;
        QTest::newRow("one element owned twice")
            << "{" + v10 + body
                   + ", \"noteList\": [{\"oid\": 4, \"type\": \"Note\"}, {\"oid\": 4, \"type\": \"Note\"}]}"
            << false;
        QTest::newRow("owned list item that is not there")
            << "{" + v10 + body + ", \"noteList\": [{\"oid\": 9, \"type\": \"ref-Note\"}]}" << false;
    }
    void refusedFilesKeepTheDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, versionError);
        writeAll(path(), text);
        Sample s;
        s.notes[0]->modifyText("open change");
        s.util.createNote(nullptr);
        const QJsonValue before = documentJson();
        const int operations = s.operations().size();
        com::vorlen::serialize::SerializeContext *context = s.util.context;

        QVERIFY(!s.util.load(path()));

        QCOMPARE(SingleDocUtil::currentDocument(), s.root);
        QCOMPARE(s.util.context, context);
        QCOMPARE(documentJson(), before);
        QCOMPARE(s.operations().size(), operations);
        QCOMPARE(versionErrors(), versionError ? QStringList{"版本号错误"} : QStringList());
    }

    // Version members are read as whole numbers; anything else reads as 0.
    void versionsThatPass_data()
    {
        QTest::addColumn<QJsonValue>("major");
        QTest::addColumn<QJsonValue>("minor");
        QTest::newRow("1 and 0") << QJsonValue(1) << QJsonValue(0);
        QTest::newRow("minor as text") << QJsonValue(1) << QJsonValue("0");
        QTest::newRow("minor null") << QJsonValue(1) << QJsonValue(QJsonValue::Null);
        QTest::newRow("1.0 and 0.0") << QJsonValue(1.0) << QJsonValue(0.0);
    }
    void versionsThatPass()
    {
        QFETCH(QJsonValue, major);
        QFETCH(QJsonValue, minor);
        QJsonObject top = savedSample(path());
        top["majorVersion"] = major;
        top["minorVersion"] = minor;
        writeAll(path(), QJsonDocument(top).toJson());
        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        QCOMPARE(SingleDocUtil::currentDocument()->noteList()->count(), 5);
        QVERIFY(versionErrors().isEmpty());
    }

    // Damaged content that a load survives: what cannot be placed is left out, and an element
    // whose dependent reference finds no target goes with what depends on it, as if its target
    // had been removed.
    void damagedContentIsLeftOut_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QList<int>>("counts"); // notes, note placements, link placements, paint
                                                // order, annotations, group members, topics
        const auto member = [](QJsonObject &top, const char *list, int i, const char *key, const QJsonValue &v) {
            QJsonArray a = top[list].toArray();
            QJsonObject o = a[i].toObject();
            if (v.isUndefined())
                o.remove(key);
            else
                o[key] = v;
            a[i] = o;
            top[list] = a;
        };
        const QJsonObject nowhere{{"oid", 99999}, {"type", "ref-NoteRef"}};
        QTest::newRow("intact") << Edit([](QJsonObject &) {}) << QList<int>{5, 6, 3, 10, 1, 3, 1};
        // The last note's placement shows the annotation.
        QTest::newRow("note without id")
            << Edit([=](QJsonObject &top) { member(top, "noteList", 4, "oid", 0); }) << QList<int>{4, 5, 3, 9, 0, 3, 1};
        QTest::newRow("null note") << Edit([](QJsonObject &top) {
            QJsonArray a = top["noteList"].toArray();
            a[4] = QJsonValue();
            top["noteList"] = a;
        }) << QList<int>{4, 5, 3, 9, 0, 3, 1};
        // The second placement ends two link placements, the first of them with the annotation.
        QTest::newRow("placement of a note that is not there")
            << Edit([=](QJsonObject &top) {
                   member(top, "noteRefList", 1, "note", QJsonObject{{"oid", 99999}, {"type", "ref-Note"}});
               })
            << QList<int>{5, 5, 1, 7, 0, 2, 1};
        QTest::newRow("placement without its note")
            << Edit([=](QJsonObject &top) { member(top, "noteRefList", 1, "note", QJsonValue::Undefined); })
            << QList<int>{5, 5, 1, 7, 0, 2, 1};
        QTest::newRow("placement whose note is a shape") << Edit([=](QJsonObject &top) {
            const int shape = top["shapeList"].toArray()[0].toObject()["oid"].toInt();
            member(top, "noteRefList", 1, "note", QJsonObject{{"oid", shape}, {"type", "ref-Shape"}});
        }) << QList<int>{5, 5, 1, 7, 0, 2, 1};
        QTest::newRow("link placement without an end")
            << Edit([=](QJsonObject &top) { member(top, "linkRefList", 2, "toNoteRef", QJsonValue::Null); })
            << QList<int>{5, 6, 2, 9, 1, 3, 1};
        // The topic shows the first placement; its folder entry goes with it.
        QTest::newRow("topic on a placement that is not there")
            << Edit([=](QJsonObject &top) { member(top, "topicList", 0, "geRef", nowhere); })
            << QList<int>{5, 6, 3, 10, 1, 3, 0};
        QTest::newRow("group member that is not there") << Edit([=](QJsonObject &top) {
            QJsonArray members = top["groupList"].toArray()[0].toObject()["memberList"].toArray();
            members[1] = nowhere;
            member(top, "groupList", 0, "memberList", members);
        }) << QList<int>{5, 6, 3, 10, 1, 2, 1};
    }
    void damagedContentIsLeftOut()
    {
        QFETCH(Edit, edit);
        QFETCH(QList<int>, counts);
        QJsonObject top = savedSample(path());
        edit(top);
        writeAll(path(), QJsonDocument(top).toJson());

        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        SingleDoc *root = SingleDocUtil::currentDocument();
        const int topics = root->topicFolderList()->at(0)->subTopicList()->count();
        QCOMPARE(topics, root->topicList()->count());
        const int annotations =
            root->linkRefList()->count() ? root->linkRefList()->at(0)->annotationList()->count() : 0;
        const QList<int> found{root->noteList()->count(),     root->noteRefList()->count(),
                               root->linkRefList()->count(),  root->zOrderRefList()->count(),
                               annotations,                   root->groupList()->at(0)->memberList()->count(),
                               topics};
        QCOMPARE(found, counts);
        // What is left is whole: it saves and loads back the same.
        bool loaded = false;
        QTemporaryDir again;
        QCOMPARE(draftcheck::check(QJsonDocument(top).toJson(), again.path(), &loaded), QString());
        QVERIFY(loaded);
    }

    void referenceToAnElementLaterInTheFileIsResolved()
    {
        QJsonObject top = savedSample(path());
        writeAll(path(), QJsonDocument(top).toJson());
        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        SingleDoc *root = SingleDocUtil::currentDocument();
        // Notes are read before their placements: the note's list held placeholders.
        Note *first = root->noteList()->at(0);
        QCOMPARE(first->noteRefList()->count(), 2);
        QCOMPARE(first->noteRefList()->at(0), root->noteRefList()->at(0));
        QCOMPARE(first->noteRefList()->at(0)->note(), first);
        QCOMPARE(root->rootTopic(), root->topicFolderList()->at(0));
        NoteRef *holder = root->noteRefList()->at(2);
        QCOMPARE(root->shapeRefList()->at(0)->container(), holder->incContainerList()->at(0));
        QCOMPARE(holder->incContainerList()->at(0)->node(), root->shapeRefList()->at(0));
    }

    void singleReferenceToNothingLoadsEmpty()
    {
        QJsonObject top = savedSample(path());
        top["rootTopic"] = QJsonObject{{"oid", 88888}, {"type", "ref-TopicFolder"}};
        writeAll(path(), QJsonDocument(top).toJson());
        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        QVERIFY(!SingleDocUtil::currentDocument()->rootTopic());
    }

    // A save that cannot land reports it, and whatever stood at the path stays whole.
    void failedSaves_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("folder in the way") << "folder";
        QTest::newRow("folder that takes no files") << "/proc";
    }
    void failedSaves()
    {
        QFETCH(QString, place);
        QString target = path();
        if (place == "read-only") {
            const QString folder = m_dir->filePath("locked");
            QVERIFY(QDir().mkpath(folder));
            target = folder + "/doc.draft";
            writeAll(target, "previous content");
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + "/probe");
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user writes into read-only folders");
            }
        } else if (place == "folder") {
            QVERIFY(QDir().mkpath(target + "/inside"));
        } else {
            target = "/proc/pinwell-test.draft";
        }
        Sample s;
        const bool saved = s.util.save(target);
        if (place == "read-only")
            QFile::setPermissions(m_dir->filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved);
        if (place == "read-only")
            QCOMPARE(readAll(target), QByteArray("previous content"));
        if (place == "folder")
            QVERIFY(QFileInfo(target + "/inside").isDir());
        if (place == "/proc")
            QVERIFY(!QFile::exists(target));
    }

    // Names near the folder's limit of 255 bytes: every save writes the file, with a ".bak" copy
    // of the previous one where "NAME.bak" fits and without one where it does not (nothing is
    // hidden elsewhere). The temporary files of a name too long for "NAME.pinwell-bak.XXXXXXXXXXXX"
    // (more than 230 bytes) are named otherwise, and nothing is left beside the file.
    void namesNearTheLengthLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("background");
        for (int length : {230, 231, 244, 245, 248, 249, 250, 251, 252, 253, 255})
            for (bool background : {false, true})
                QTest::addRow("%d bytes, %s", length, background ? "in the background" : "at once")
                    << length << background;
    }
    void namesNearTheLengthLimit()
    {
        QFETCH(int, length);
        QFETCH(bool, background);
        if (pathconf(QFile::encodeName(m_dir->path()).constData(), _PC_NAME_MAX) != 255)
            QSKIP("names in this folder are not limited to 255 bytes");
        const QString name = QString(length - 6, QChar('d')) + ".draft";
        const QString file = m_dir->filePath(name);
        writeAll(file, "previous content");
        const QByteArray older = "older copy";
        const bool copyFits = length + 4 <= 255;
        if (copyFits)
            writeAll(file + ".bak", older);
        Sample s;
        const QByteArray bytes = "{\"second\": 2}";
        for (const QByteArray &expected : {QByteArray("first"), bytes}) {
            const QByteArray previous = readAll(file);
            bool saved = false;
            if (background) {
                s.util.writeFileInBackground(file, expected, [&saved](NewDeUtil::WriteOutcome outcome) {
                    saved = outcome == NewDeUtil::WriteOutcome::Written;
                });
                s.util.finishBackgroundWrite();
            } else {
                saved = s.util.save(file);
            }
            QVERIFY(saved);
            if (background)
                QCOMPARE(readAll(file), expected);
            else
                QVERIFY(readAll(file).contains("\"majorVersion\""));
            if (copyFits)
                QCOMPARE(readAll(file + ".bak"), previous);
            QStringList expectedFiles{name};
            if (copyFits)
                expectedFiles << name + ".bak";
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
        }
    }

    // A document opened through a symbolic link is written into the file the link leads to; the
    // link stays, and the ".bak" copy lies beside the link's name.
    void documentBehindALinkIsWrittenThroughIt()
    {
        QVERIFY(QDir().mkpath(m_dir->filePath("real")));
        const QString target = m_dir->filePath("real/doc.draft");
        writeAll(target, "previous content");
        QVERIFY(QFile::link("real/doc.draft", path()));
        Sample s;
        QVERIFY(s.util.save(path()));
        QVERIFY(QFileInfo(path()).isSymLink());
        QVERIFY(readAll(target).contains("\"majorVersion\""));
        QCOMPARE(readAll(path() + ".bak"), QByteArray("previous content"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"doc.draft", "doc.draft.bak", "real"}));
        QCOMPARE(QDir(m_dir->filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.draft"}));
    }

    // A save that cannot write both the new file and the ".bak" copy of the previous one changes
    // nothing: the file and its old copy stay byte for byte, nothing is left beside them, and the
    // save fails. The hindrances: a full disk with room for the new file but not for the copy, or
    // for the copy but not for the new file; something in the copy's way; a document this user
    // may not write (its own, mode 0444, in a folder the user may write); another user's document
    // in a shared folder (sticky), which refuses to let it be replaced only once the copy is in
    // place, with or without an older copy of this user's. A first save, which has nothing to
    // copy, is hindered only by what hinders the new file.
    void saveThatCannotWriteBothChangesNothing_data()
    {
        QTest::addColumn<QString>("hindrance");
        QTest::addColumn<bool>("background");
        for (bool background : {false, true}) {
            const char *how = background ? "in the background" : "at once";
            QTest::addRow("full disk, %s", how) << "disk" << background;
            QTest::addRow("room for the copy, not for the new file, %s", how) << "disk, new file" << background;
            QTest::addRow("a folder in the copy's place, %s", how) << "folder" << background;
            QTest::addRow("a read-only document, %s", how) << "read-only document" << background;
            QTest::addRow("another user's document in a shared folder, %s", how) << "shared" << background;
            QTest::addRow("the same without a copy, %s", how) << "shared, no copy" << background;
        }
    }
    void saveThatCannotWriteBothChangesNothing()
    {
        QFETCH(QString, hindrance);
        QFETCH(bool, background);
        const bool shared = hindrance.startsWith("shared");
        if (shared && geteuid() != 0)
            QSKIP("only root may run a save as another user");
        const bool hadCopy = hindrance != "shared, no copy";
        // A larger previous file than the document now written (a smaller one where the new file
        // is what does not fit), and an older copy of it.
        const bool newFileTooLarge = hindrance == "disk, new file";
        const QByteArray previous = "{\"majorVersion\": 1, \"minorVersion\": 0"
                                    + QByteArray(newFileTooLarge ? 1000 : 100000, ' ') + "}";
        const QString copy = path() + ".bak";
        writeAll(path(), previous);
        if (hindrance == "folder")
            QVERIFY(QDir().mkpath(copy + "/inside"));
        else if (hadCopy)
            writeAll(copy, "older");
        Sample s;
        QByteArray bytes = "{}";
        if (newFileTooLarge) {
            s.notes[0]->setText(QString(100000, QChar('n')));
            bytes = "{\"majorVersion\": 1, \"minorVersion\": 0" + QByteArray(100000, ' ') + "}";
        }
        bool saved = false;
        const auto save = [&] {
            if (!background) {
                saved = s.util.save(path());
                return;
            }
            saved = false;
            s.util.writeFileInBackground(path(), bytes, [&saved](NewDeUtil::WriteOutcome outcome) {
                saved = outcome == NewDeUtil::WriteOutcome::Written;
            });
            s.util.finishBackgroundWrite();
        };
        const auto hindered = [&] {
            if (hindrance == "read-only document")
                return asOwnerOfReadOnlyFiles(m_dir->path(), {path(), copy}, save);
            if (shared)
                return asUserInASharedFolder(m_dir->path(), path(), copy, save);
            // 60,000 bytes: room for the small file, not for the large one
            return whileWritingFails(hindrance.startsWith("disk") ? "disk" : hindrance, m_dir->path(), 60000, save);
        };
        QVERIFY(hindered());
        QVERIFY(!saved);
        QCOMPARE(readAll(path()), previous);
        if (hindrance == "folder")
            QVERIFY(QFileInfo(copy + "/inside").isDir());
        else if (hadCopy)
            QCOMPARE(readAll(copy), QByteArray("older"));
        QStringList left{"doc.draft"};
        if (hadCopy)
            left << "doc.draft.bak";
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), left);

        if (newFileTooLarge)
            return;
        QVERIFY(QFile::remove(path()));
        QVERIFY(hindered());
        QVERIFY(saved);
        QVERIFY(readAll(path()).startsWith("{"));
    }

    // A save stopped after any of its changes on the disk (a kill, a crash) leaves the document
    // as it was and a ".bak" copy of a whole version: the old copy until the new one is complete,
    // then the new one. Nothing is left beside the two once the save is done.
    void everyStepLeavesAWholeDocumentAndCopy_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("hadCopy");
        QTest::newRow("save over a copy") << false << true;
        QTest::newRow("first save with a copy") << false << false;
        QTest::newRow("written in the background over a copy") << true << true;
    }
    void everyStepLeavesAWholeDocumentAndCopy()
    {
        QFETCH(bool, background);
        QFETCH(bool, hadCopy);
        Sample s;
        QVERIFY(s.util.save(path()));
        if (hadCopy) {
            s.notes[0]->setText("second");
            QVERIFY(s.util.save(path()));
        }
        const QString copy = path() + ".bak";
        QCOMPARE(QFile::exists(copy), hadCopy);
        const QByteArray previous = readAll(path());
        const QByteArray previousCopy = readAll(copy);
        s.notes[0]->setText("third");

        QStringList faults;
        int steps = 0;
        NewDeUtil::writeStepDone = [&] {
            ++steps;
            if (readAll(path()) != previous)
                faults << QString("after step %1 the document is not the previous one").arg(steps);
            const QByteArray copied = readAll(copy);
            if (hadCopy && !QFile::exists(copy))
                faults << QString("after step %1 there is no .bak").arg(steps);
            else if (QFile::exists(copy) && copied != previousCopy && copied != previous)
                faults << QString("after step %1 the .bak is not a whole version").arg(steps);
        };
        QByteArray expected;
        if (background) {
            expected = "third";
            bool written = false;
            s.util.writeFileInBackground(path(), expected, [&written](NewDeUtil::WriteOutcome outcome) {
                written = outcome == NewDeUtil::WriteOutcome::Written;
            });
            s.util.finishBackgroundWrite();
            QVERIFY(written);
        } else {
            QVERIFY(s.util.save(path()));
        }
        NewDeUtil::writeStepDone = nullptr;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QVERIFY(steps >= 2);
        QCOMPARE(readAll(copy), previous);
        if (background)
            QCOMPARE(readAll(path()), expected);
        else
            QVERIFY(readAll(path()).contains("third"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.draft", "doc.draft.bak"}));
    }

    // A save writes a new file and renames it over the old one: the new file keeps the old one's
    // permission bits, also where this user may write what the owner's bits forbid (root). A file
    // this user may not write is refused, as before.
    void replacedFileKeepsItsMode_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("mode");
        for (const char *route : {"save", "background", "restore"})
            for (int mode : {0444, 0400, 0600, 0640, 0664, 02664})
                QTest::addRow("%s %o", route, mode) << QString(route) << mode;
    }
    void replacedFileKeepsItsMode()
    {
        QFETCH(QString, route);
        QFETCH(int, mode);
        Sample s;
        QVERIFY(s.util.save(path()));
        const QByteArray bytes = readAll(path());
        if (route == "restore") {
            // an empty file is put back from its copy on loading
            QVERIFY(QFile::copy(path(), path() + ".bak"));
            writeAll(path(), QByteArray());
        }
        QCOMPARE(chmod(QFile::encodeName(path()).constData(), mode_t(mode)), 0);
        const bool writable = access(QFile::encodeName(path()).constData(), W_OK) == 0;
        // Every file the save writes allows no more than the file's bits while it is written,
        // whatever this user's usual mode.
        QStringList wider;
        NewDeUtil::temporaryWritten = [&wider, mode](const QByteArray &name) {
            struct stat t;
            if (lstat(name.constData(), &t) != 0 || (t.st_mode & 07777 & ~mode_t(mode)) != 0)
                wider << QString("%1 %2").arg(QFile::decodeName(name)).arg(t.st_mode & 07777, 0, 8);
        };
        const mode_t usual = umask(022);
        bool written = false;
        if (route == "save") {
            written = s.util.save(path());
        } else if (route == "background") {
            s.util.writeFileInBackground(path(), bytes, [&written](NewDeUtil::WriteOutcome outcome) {
                written = outcome == NewDeUtil::WriteOutcome::Written;
            });
            s.util.finishBackgroundWrite();
        } else {
            freshDocument();
            QVERIFY(SingleDocUtil::instance()->load(path()));
            written = readAll(path()) == bytes;
        }
        umask(usual);
        NewDeUtil::temporaryWritten = nullptr;
        QVERIFY2(wider.isEmpty(), qPrintable(wider.join(", ")));
        QCOMPARE(written, writable);
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(path()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        if (route != "restore")
            QCOMPARE(readAll(path()), bytes);
        // the copy of the previous file has its bits too
        if (route != "restore" && written) {
            QCOMPARE(stat(QFile::encodeName(path() + ".bak").constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), mode);
        }
    }

    // A file saved where there was none has the mode of any new file of this user: 0666 less the
    // umask.
    void newFileHasTheUsualMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("background");
        for (int mask : {022, 027, 002})
            for (bool background : {false, true})
                QTest::addRow("umask %03o, %s", mask, background ? "in the background" : "at once") << mask << background;
    }
    void newFileHasTheUsualMode()
    {
        QFETCH(int, mask);
        QFETCH(bool, background);
        Sample s;
        const mode_t before = umask(mode_t(mask));
        bool written = false;
        if (background) {
            s.util.writeFileInBackground(path(), "{}", [&written](NewDeUtil::WriteOutcome outcome) {
                written = outcome == NewDeUtil::WriteOutcome::Written;
            });
            s.util.finishBackgroundWrite();
        } else {
            written = s.util.save(path());
        }
        umask(before);
        QVERIFY(written);
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(path()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0666 & ~mask);
    }

    // A file of another owner, saved by one who may give it away (root): the new file and the
    // copy of the previous one keep its owner and group.
    void replacedFileKeepsItsOwner_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("save") << false;
        QTest::newRow("background") << true;
    }
    void replacedFileKeepsItsOwner()
    {
        QFETCH(bool, background);
        if (geteuid() != 0)
            QSKIP("only root may give a file to another owner");
        Sample s;
        QVERIFY(s.util.save(path()));
        const QByteArray file = QFile::encodeName(path());
        const uid_t owner = 4321;
        const gid_t group = 8765;
        QCOMPARE(chown(file.constData(), owner, group), 0);
        QCOMPARE(chmod(file.constData(), 02640), 0);
        if (background) {
            s.util.writeFileInBackground(path(), readAll(path()), nullptr);
            s.util.finishBackgroundWrite();
        } else {
            QVERIFY(s.util.save(path()));
        }
        for (const QString &name : {path(), path() + ".bak"}) {
            struct stat st;
            QCOMPARE(stat(QFile::encodeName(name).constData(), &st), 0);
            QCOMPARE(st.st_uid, owner);
            QCOMPARE(st.st_gid, group);
            QCOMPARE(int(st.st_mode & 07777), 02640);
        }
    }

    // What a save asks before it replaces the file: whether another program wrote other bytes
    // into it since this util last read or wrote it. Neither the time nor the size has to differ.
    void fileChangedElsewhere_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("changed");
        QTest::newRow("saved, untouched") << "save" << "nothing" << false;
        QTest::newRow("saved, same size and time") << "save" << "same size and time" << true;
        QTest::newRow("saved, replaced") << "save" << "replaced" << true;
        QTest::newRow("saved, touched") << "save" << "touched" << false;
        QTest::newRow("saved, deleted") << "save" << "deleted" << false;
        QTest::newRow("saved, saved again") << "save" << "saved again" << false;
        QTest::newRow("loaded, untouched") << "load" << "nothing" << false;
        QTest::newRow("loaded, same size and time") << "load" << "same size and time" << true;
        QTest::newRow("loaded from its copy, untouched") << "restore" << "nothing" << false;
        QTest::newRow("loaded from its copy, replaced") << "restore" << "replaced" << true;
        QTest::newRow("written in the background, untouched") << "background" << "nothing" << false;
        QTest::newRow("written in the background, same size and time") << "background" << "same size and time"
                                                                        << true;
    }
    void fileChangedElsewhere()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, meanwhile);
        QFETCH(bool, changed);
        Sample s;
        QVERIFY(s.util.save(path()));
        QVERIFY(!s.util.fileChangedElsewhere(path()));
        const QByteArray bytes = readAll(path());
        if (stamp == "load" || stamp == "restore") {
            if (stamp == "restore") {
                QVERIFY(QFile::copy(path(), path() + ".bak"));
                writeAll(path(), QByteArray());
            }
            QVERIFY(s.util.load(path()));
        } else if (stamp == "background") {
            s.util.writeFileInBackground(path(), bytes, nullptr);
            s.util.finishBackgroundWrite();
        }
        QCOMPARE(readAll(path()), bytes);

        const QByteArray file = QFile::encodeName(path());
        struct stat before;
        QCOMPARE(stat(file.constData(), &before), 0);
        QByteArray other = bytes;
        other.replace(QString::fromUtf8("笔记1").toUtf8(), QString::fromUtf8("笔记9").toUtf8());
        QVERIFY(other != bytes && other.size() == bytes.size());
        if (meanwhile == "same size and time") {
            // written in place within the same tick of the file system's clock
            writeAll(path(), other);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(utimensat(AT_FDCWD, file.constData(), times, 0), 0);
            struct stat after;
            QCOMPARE(stat(file.constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_size, before.st_size);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else if (meanwhile == "replaced") {
            QSaveFile replacement(path());
            QVERIFY(replacement.open(QIODevice::WriteOnly));
            replacement.write(other);
            QVERIFY(replacement.commit());
        } else if (meanwhile == "touched") {
            const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, 0}};
            QCOMPARE(utimensat(AT_FDCWD, file.constData(), times, 0), 0);
        } else if (meanwhile == "deleted") {
            QVERIFY(QFile::remove(path()));
        } else if (meanwhile == "saved again") {
            s.notes[1]->setText("changed");
            QVERIFY(s.util.save(path()));
        }
        QCOMPARE(s.util.fileChangedElsewhere(path()), changed);
        // asked again, the same answer
        QCOMPARE(s.util.fileChangedElsewhere(path()), changed);
        // Another path is not this util's file: a save as, a new document.
        QVERIFY(!s.util.fileChangedElsewhere(m_dir->filePath("other.draft")));
        if (meanwhile == "deleted") {
            QVERIFY(s.util.save(path()));
            QVERIFY(!s.util.fileChangedElsewhere(path()));
        }
    }

    // Right after opening, the read tree takes the ids a save would give it, a slice at a time
    // while the window waits; a step taken before, between or after the slices (or after a
    // change that gives no id) is undone to the file's bytes.
    void readIdsInSlicesKeepTheFile_data()
    {
        // how many of the slices ran before the step, in percent
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("changeBetween");
        QTest::newRow("step before any slice") << 0 << false;
        QTest::newRow("after one in ten (counting)") << 10 << false;
        QTest::newRow("after three in four (giving)") << 75 << false;
        QTest::newRow("after a step between slices") << 75 << true;
        QTest::newRow("after every slice") << 100 << false;
    }
    void readIdsInSlicesKeepTheFile()
    {
        QFETCH(int, percent);
        QFETCH(bool, changeBetween);
        SingleDocUtil *u = SingleDocUtil::instance();
        {
            Sample s;
            QVERIFY(s.util.save(path()));
        }
        // a file the program wrote from a read tree: its ids are in the order a save gives them
        QVERIFY(u->load(path()));
        const QString file = m_dir->filePath("written.draft");
        QVERIFY(u->save(file));
        const QByteArray original = readAll(file);

        com::vorlen::pinwell::doc::AutoSaveCtx *ctx = com::vorlen::pinwell::doc::autoSaveCtx();
        const auto postDelayed = ctx->postDelayed;
        const int sliceMs = ctx->sliceMs;
        QVector<std::function<void()>> calls;
        ctx->postDelayed = [&calls](std::function<void()> f, int) { calls << std::move(f); };
        ctx->sliceMs = 0;
        const auto restore = qScopeGuard([&] {
            ctx->postDelayed = postDelayed;
            ctx->sliceMs = sliceMs;
        });
        const auto run = [&calls](int count) {
            int ran = 0;
            for (; (count < 0 || ran < count) && !calls.isEmpty(); ++ran)
                calls.takeFirst()();
            return ran;
        };
        QVERIFY(u->load(file));
        const int all = run(-1);
        QVERIFY2(all > 20, "a slice an element of a list");
        QVERIFY(u->load(file));
        run(all * percent / 100);
        if (changeBetween) {
            // a step on what has its ids already: the slices begin again
            SingleDocUtil::currentDocument()->noteList()->at(0)->modifyText(QStringLiteral("changed"));
            u->commit();
            run(2);
        }
        QCOMPARE(calls.isEmpty(), percent == 100);
        SingleDocUtil::currentDocument()->noteList()->at(3)->modifyRemoveOnce();
        u->commit();
        // the step gave what was left at once: the slices end (no walk again after each change)
        QVERIFY(run(-1) <= 1);
        u->undo();
        if (changeBetween)
            u->undo();
        QCOMPARE(run(-1), 0);
        QVERIFY(u->save(m_dir->filePath("undone.draft")));
        QCOMPARE(readAll(m_dir->filePath("undone.draft")), original);
    }

    void missingFileFails()
    {
        Sample s;
        QVERIFY(!s.util.load(m_dir->filePath("absent.draft")));
        QCOMPARE(SingleDocUtil::currentDocument(), s.root);
        QVERIFY(versionErrors().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
