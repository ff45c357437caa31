/*
 * Tests the settings root that holds formula operations: how it is created, written to JSON, read
 * back, refused when the file does not fit, restored from its backup and changed through undo and
 * redo. The tests share one FopConfigUtil instance, so init puts a new root in place, drops
 * recorded work and makes a temporary folder before a test starts. Operations are mostly made with
 * addOp, whose changes stay in the open transaction until a test commits. A successful load
 * replaces the current root, so tests fetch it again afterwards.
 */
#include <QtTest>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "docmodel/config/fopconfig.h"
#include "docmodel/filetesting.h"

using filetesting::readAll;
using filetesting::versionErrors;
using filetesting::writeAll;
using namespace com::vorlen::pinwell::config;
using namespace com::vorlen::doc;

namespace {

FopConfigUtil *util() { return FopConfigUtil::instance(); }

// Creates the root first and then throws away the open transaction and the history, so nothing
// recorded earlier is counted by a test. createFormulaOpAppendsAndRecords depends on this when it
// expects exactly 2 operations.
FopConfig *freshFop()
{
    util()->createFopConfig();
    util()->discardTransaction();
    util()->clearHistory();
    return FopConfigUtil::currentFopConfig();
}

// Derives the other fields from the name: addOp("cube", "x**3") gives prot "cube(x)" and desc
// "about cube", which roundTrip expects back. The modify setters make the values part of what undo
// and redo handle; nothing is committed here.
FormulaOp *addOp(const QString &name, const QString &code)
{
    FormulaOp *op = util()->createFormulaOp();
    op->modifyName(name);
    op->modifyProt(name + "(x)");
    op->modifyDesc("about " + name);
    op->modifyCode(code);
    return op;
}

} // namespace

class TestFopConfig : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    QString path() const { return m_dir->filePath("fop.json"); }

private slots:
    // QtTest runs this before each test function and again before each data row, so rows do not
    // see each other's files or roots. The version errors are a shared list that
    // refusedFilesKeepTheRoot compares as a whole, so it has to start empty.
    void init()
    {
        m_dir = new QTemporaryDir();
        QVERIFY(m_dir->isValid());
        freshFop();
        versionErrors().clear();
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void newRootIsEmpty()
    {
        FopConfig *root = FopConfigUtil::currentFopConfig();
        QCOMPARE(root->typeCode(), 2);
        QCOMPARE(root->opList()->count(), 0);
        QVERIFY(!root->selectedFormulaOperate());
        QVERIFY(util()->save(path()));
        const QByteArray bytes = readAll(path());
        const QJsonObject top = QJsonDocument::fromJson(bytes).object();
        // Parsing the file and writing it again gives the same bytes only if it was saved in the
        // indented form, with the keys in the order QJsonDocument uses.
        QCOMPARE(bytes, QJsonDocument(top).toJson(QJsonDocument::Indented));
        // keys() returns the names sorted, so the expected list is alphabetical. It also shows
        // that an unset selectedFormulaOperate leaves no key.
        QCOMPARE(top.keys(), QStringList({"majorVersion", "minorVersion", "oid", "opList", "pid", "type"}));
        QCOMPARE(top.value("type").toString(), QString("FopConfig"));
        // toArray() of a missing or wrongly typed value is empty as well, so size 0 alone would
        // not prove that an array was written.
        QVERIFY(top.value("opList").isArray());
        QCOMPARE(top.value("opList").toArray().size(), 0);
    }

    void createFormulaOpAppendsAndRecords()
    {
        FopConfig *root = FopConfigUtil::currentFopConfig();
        FormulaOp *first = util()->createFormulaOp();
        FormulaOp *second = util()->createFormulaOp(root);
        QCOMPARE(root->opList()->at(1), second);
        QCOMPARE(first->util(), static_cast<NewDeUtil *>(util()));
        QCOMPARE(first->typeCode(), 1);
        const auto ops = util()->currentTransaction()->operationSet->operations;
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops.at(1)->type, OpCreate);
        QCOMPARE(ops.at(1)->newIndex, 1);
        QCOMPARE(ops.at(1)->oid, second->oid());
        QCOMPARE(ops.at(1)->parentOid, util()->context->idOf(root));
    }

    void roundTrip()
    {
        addOp("sq", "x*x");
        FormulaOp *cube = addOp("cube", "x**3");
        FopConfigUtil::currentFopConfig()->setSelectedFormulaOperate(cube);
        QCOMPARE(FopConfigUtil::currentFopConfig()->selectedFormulaOperate(), cube);
        QVERIFY(util()->save(path()));
        const QJsonObject top = QJsonDocument::fromJson(readAll(path())).object();
        // The selection was set above but is left out of the file, which is why the loaded root
        // has none at the end.
        QVERIFY(!top.contains("selectedFormulaOperate"));
        const QJsonObject op = top.value("opList").toArray().at(1).toObject();
        QCOMPARE(op.keys(), QStringList({"code", "desc", "name", "oid", "pid", "prot", "type"}));
        QCOMPARE(op.value("code").toObject().value("value").toString(), QString("x**3"));

        FopConfig *before = FopConfigUtil::currentFopConfig();
        QVERIFY(util()->load(path()));
        FopConfig *after = FopConfigUtil::currentFopConfig();
        QVERIFY(after != before);
        QCOMPARE(after->opList()->count(), 2);
        QCOMPARE(after->opList()->at(0)->name(), QString("sq"));
        QCOMPARE(after->opList()->at(1)->prot(), QString("cube(x)"));
        QCOMPARE(after->opList()->at(1)->desc(), QString("about cube"));
        QCOMPARE(after->opList()->at(1)->code(), QString("x**3"));
        QVERIFY(!after->selectedFormulaOperate());
    }

    void missingOpListReadsEmpty()
    {
        writeAll(path(), "{\"majorVersion\": 1, \"minorVersion\": 0, \"oid\": 2, \"pid\": 0, \"type\": \"FopConfig\"}");
        // The operation in the current root makes the result telling: a count of 0 shows that the
        // load replaced the root.
        addOp("old", "1");
        QVERIFY(util()->load(path()));
        QCOMPARE(FopConfigUtil::currentFopConfig()->opList()->count(), 0);
    }

    void refusedFilesKeepTheRoot_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("versionError");
        QTest::newRow("major 2") << QByteArray("{\"majorVersion\": 2, \"minorVersion\": 0, \"oid\": 2}") << true;
        QTest::newRow("not json") << QByteArray("{") << false;
        // The JSON is well formed and the version fits, but an entry of opList names the root's
        // class instead of FormulaOp.
        QTest::newRow("item of root class")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, \"oid\": 2, \"type\": \"FopConfig\","
                          " \"opList\": [{\"oid\": 3, \"type\": \"FopConfig\"}]}")
            << false;
        QTest::newRow("root of item class")
            << QByteArray("{\"majorVersion\": 1, \"minorVersion\": 0, \"oid\": 2, \"type\": \"FormulaOp\"}") << false;
    }
    void refusedFilesKeepTheRoot()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, versionError);
        writeAll(path(), text);
        // Added before the load so that a refused file has something to destroy: the root and this
        // operation must be the same objects afterwards.
        FormulaOp *op = addOp("kept", "1");
        FopConfig *root = FopConfigUtil::currentFopConfig();
        QVERIFY(!util()->load(path()));
        QCOMPARE(FopConfigUtil::currentFopConfig(), root);
        QCOMPARE(root->opList()->at(0), op);
        QCOMPARE(versionErrors(), versionError ? QStringList{"版本号错误"} : QStringList());
    }

    void emptyFileRestoredAndBackupKept()
    {
        addOp("a", "1");
        QVERIFY(util()->save(path()));
        const QByteArray first = readAll(path());
        addOp("b", "2");
        QVERIFY(util()->save(path()));
        QCOMPARE(readAll(path() + ".bak"), first);
        // The main file held a and b and the backup a alone. With the main file emptied, load
        // falls back on the backup: the count is 1, not 2, and the main file again has the bytes
        // of the first save.
        writeAll(path(), QByteArray());
        QVERIFY(util()->load(path()));
        QCOMPARE(FopConfigUtil::currentFopConfig()->opList()->count(), 1);
        QCOMPARE(readAll(path()), first);
    }

    void noEnumerations()
    {
        // Starts at 3 so that a value written by stringToEnum would show; an unknown enumeration
        // name gives an empty string and leaves the value alone.
        NewDeEnum<int> p("k", "Anything", nullptr, true, 3);
        QCOMPARE(util()->enumToString("Anything", &p), QString());
        util()->stringToEnum(&p, "Anything", "x");
        QCOMPARE(p.get(), 3);
        QCOMPARE(util()->propertyKind("FopConfig", "selectedFormulaOperate"), 8);
        QCOMPARE(util()->propertyKind("FopConfig", "op"), 5);
        QCOMPARE(util()->propertyKind("FormulaOp", "name"), 1);
    }

    void undoAndRedoOfOperations()
    {
        FopConfig *root = FopConfigUtil::currentFopConfig();
        FormulaOp *a = addOp("a", "1");
        // The first commit makes the creation of a one step. The code change, the creation of b
        // and the move to index 0 form the second, so a single undo takes the three back together.
        util()->commit();
        a->modifyCode("2");
        FormulaOp *b = addOp("b", "3");
        root->modifyMoveInOpList(b, 0);
        util()->commit();

        util()->undo();
        QCOMPARE(root->opList()->count(), 1);
        QCOMPARE(root->opList()->at(0), a);
        QCOMPARE(a->code(), QString("1"));
        QCOMPARE(a->name(), QString("a"));
        util()->redo();
        QCOMPARE(root->opList()->count(), 2);
        // The operation is read through the list rather than through b, because the undo took that
        // element out of the root.
        QCOMPARE(root->opList()->at(0)->name(), QString("b"));
        QCOMPARE(root->opList()->at(0)->code(), QString("3"));
        QCOMPARE(a->code(), QString("2"));
    }

    // A reference object read through a typed reader names no element of the class: nothing
    // comes back and the placeholder the reader made is not left behind.
    void typedReadersOfAReferenceGiveNothing()
    {
        const QJsonObject reference{{"oid", 9}, {"type", "ref-FormulaOp"}};
        QVERIFY(!util()->jsonToFormulaOp(reference));
        com::vorlen::serialize::SerializeContext c;
        QVERIFY(!util()->jsonToFormulaOpFiltered(&c, reference));
        QVERIFY(!util()->context->objectOf(9));
    }

    // A set-reference record as the recorded protocol writes it: undo puts the previous target
    // back (none when there was none), redo the new one.
    void undoAndRedoOfASetReference_data()
    {
        QTest::addColumn<bool>("hadTarget");
        QTest::newRow("previous target") << true;
        QTest::newRow("no previous target") << false;
    }
    void undoAndRedoOfASetReference()
    {
        QFETCH(bool, hadTarget);
        FopConfig *root = FopConfigUtil::currentFopConfig();
        FormulaOp *a = addOp("a", "1");
        FormulaOp *b = addOp("b", "2");
        FormulaOp *before = hadTarget ? a : nullptr;
        root->setSelectedFormulaOperate(before);
        util()->commit();

        com::vorlen::serialize::SerializeContext *c = util()->context;
        // The previous target is null in one row, and undo must then turn the id obtained here
        // back into no target.
        const int oldId = c->idOf(before);
        const int newId = c->idOf(b);
        // The record is made by hand and carries both targets as ids and as JSON, since undo needs
        // the old one and redo the new one. The reference itself is changed separately by the
        // setter that follows.
        util()->recordOperation(OpSetReference, "selectedFormulaOperate", c->idOf(root), oldId, newId,
                                util()->referenceJson(oldId), -1, util()->referenceJson(newId), -1);
        root->setSelectedFormulaOperate(b);
        util()->commit();

        util()->undo();
        QCOMPARE(root->selectedFormulaOperate(), before);
        util()->redo();
        QCOMPARE(root->selectedFormulaOperate(), b);
    }

    void pathIsNextToTheProgram()
    {
        const QString expected = QCoreApplication::applicationDirPath() + "/fop.json";
        QCOMPARE(FopConfigUtil::filePath(), expected);
        QVERIFY(QFileInfo(FopConfigUtil::filePath()).isAbsolute());

        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QCOMPARE(FopConfigUtil::filePath(), expected);

        // Written and read through the path from a foreign working directory; whatever was
        // there before is put back.
        const QString file = FopConfigUtil::filePath();
        // The flags, not the contents, decide below whether a file is written back, so one that
        // was absent is not created empty.
        const bool had = QFile::exists(file);
        const QByteArray previous = readAll(file);
        const bool hadBak = QFile::exists(file + ".bak");
        const QByteArray previousBak = readAll(file + ".bak");
        addOp("here", "1");
        QVERIFY(util()->save(file));
        QVERIFY(!QFile::exists(m_dir->filePath("fop.json")));
        freshFop();
        QVERIFY(util()->load(file));
        QCOMPARE(FopConfigUtil::currentFopConfig()->opList()->at(0)->name(), QString("here"));
        QFile::remove(file);
        QFile::remove(file + ".bak");
        if (had)
            writeAll(file, previous);
        if (hadBak)
            writeAll(file + ".bak", previousBak);
        // Goes back before cleanup deletes the folder, as some platforms refuse to remove the
        // current directory.
        QVERIFY(QDir::setCurrent(cwd));
    }
};

QTEST_GUILESS_MAIN(TestFopConfig)
#include "tst_fopconfig.moc"
