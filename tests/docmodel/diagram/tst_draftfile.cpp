// The document file: its layout, the backup copy, the version check, and what a load does with
// files it cannot take (the open document stays as it was).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "diagramtest.h"
#include "docmodel/filetesting.h"
#include "docmodel/framework/treejson.h"

using filetesting::readAll;
using filetesting::versionErrors;
using filetesting::writeAll;
using namespace diagramtest;
using treejson::withoutPropertyIds;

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
            << "{" + v10 + body + ", \"noteList\": [{\"oid\": 4, \"type\": \"Note\"}, {\"oid\": 4, \"type\": \"Note\"}]}"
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

    // Damaged content that a load survives: what cannot be placed is left out.
    void damagedContentIsLeftOut_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("groupMembers");
        QTest::newRow("note without id") << "note oid 0" << 4 << 3;
        QTest::newRow("group member that is not there") << "member 99999" << 5 << 2;
        QTest::newRow("null list item") << "null note" << 4 << 3;
    }
    void damagedContentIsLeftOut()
    {
        QFETCH(QString, change);
        QFETCH(int, notes);
        QFETCH(int, groupMembers);
        QJsonObject top = savedSample(path());
        QJsonArray noteList = top["noteList"].toArray();
        QJsonObject lastNote = noteList.last().toObject();
        QJsonArray groups = top["groupList"].toArray();
        QJsonObject group = groups.first().toObject();
        QJsonArray members = group["memberList"].toArray();
        if (change == "note oid 0" || change == "null note") {
            // The last note has a placement: the placement and its z-order entry go too.
            const int id = lastNote["oid"].toInt();
            if (change == "null note") {
                noteList[noteList.size() - 1] = QJsonValue();
            } else {
                lastNote["oid"] = 0;
                noteList[noteList.size() - 1] = lastNote;
            }
            QJsonArray placements;
            QJsonArray zOrder;
            int placementId = 0;
            for (const QJsonValue &v : top["noteRefList"].toArray()) {
                if (v["note"]["oid"].toInt() == id)
                    placementId = v["oid"].toInt();
                else
                    placements.append(v);
            }
            for (const QJsonValue &v : top["zOrderRefList"].toArray()) {
                if (v["geRef"]["oid"].toInt() != placementId)
                    zOrder.append(v);
            }
            top["noteRefList"] = placements;
            top["zOrderRefList"] = zOrder;
            // The annotation showed that placement.
            QJsonArray linkRefs = top["linkRefList"].toArray();
            for (int i = 0; i < linkRefs.size(); ++i) {
                QJsonObject l = linkRefs[i].toObject();
                l["annotationList"] = QJsonArray();
                linkRefs[i] = l;
            }
            top["linkRefList"] = linkRefs;
        } else {
            members[1] = QJsonObject{{"oid", 99999}, {"type", "ref-NoteRef"}};
        }
        top["noteList"] = noteList;
        group["memberList"] = members;
        groups[0] = group;
        top["groupList"] = groups;
        writeAll(path(), QJsonDocument(top).toJson());

        freshDocument();
        QVERIFY(SingleDocUtil::instance()->load(path()));
        SingleDoc *root = SingleDocUtil::currentDocument();
        QCOMPARE(root->noteList()->count(), notes);
        QCOMPARE(root->groupList()->at(0)->memberList()->count(), groupMembers);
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

    // The temporary file of the atomic write is named after the file with a suffix: a name at the
    // length limit leaves no room for it, so the write fails after the backup is made.
    void failedWriteKeepsThePreviousFile()
    {
        const QString file = m_dir->filePath(QString(250, QChar('d')));
        writeAll(file, "previous content");
        Sample s;
        QVERIFY(!s.util.save(file));
        QCOMPARE(readAll(file), QByteArray("previous content"));
        QCOMPARE(readAll(file + ".bak"), QByteArray("previous content"));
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
