/*
 * Checks how edits to the settings tree become undo history on the shared ConfigUtil instance. A
 * modify call or createRecentFile() goes into the open transaction, where successive changes of
 * one element gather in a pending update until something else is recorded. commit() turns the
 * transaction into an undo entry, while undo() and redo() replay entries and move them between
 * undoList and redoList. The tests read the recorded operations directly and compare JSON
 * snapshots of the tree, so a replay must restore element ids as well as values.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>

#include "configtestutil.h"
#include "docmodel/framework/treejson.h"

using namespace com::vorlen::pinwell::config;
using namespace com::vorlen::doc;
using configtest::freshConfig;
using treejson::withoutPropertyIds;

namespace {

// There is one instance for the whole process, so history, listener and tree outlast a test unless
// they are reset.
ConfigUtil *util() { return ConfigUtil::instance(); }

// The whole tree as the file would hold it; element ids included.
QJsonValue snapshot() { return withoutPropertyIds(util()->configToJson(ConfigUtil::currentConfig())); }

// Properties are stored as objects with a "value" member. A missing key gives an undefined value
// here, which toInt() reads as 0 and toBool() as false.
QJsonValue valueIn(const QJsonValue &json, const QString &key)
{
    return json.toObject().value(key).toObject().value("value");
}

// Names come in list order, so comparing the result checks positions as well as content.
QStringList recentNames()
{
    QStringList names;
    for (RecentFile *e : ConfigUtil::currentConfig()->recentFileList()->list())
        names << e->name();
    return names;
}

} // namespace

class TestConfigUndo : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function, so the tests can count on default values such as
    // a pen width of 2.
    void init() { freshConfig(); }

    void changesOfTwoElementsInTurn()
    {
        Config *c = ConfigUtil::currentConfig();
        ConfigProps *props = c->props();
        ConfigOptions *options = c->options();
        // The change of B closes A's pending update, so the second change of A cannot join the
        // first. The order A, B, A therefore gives three operations, not two.
        props->modifyPenWidth(5);       // A
        options->modifyCheckUpdate(false); // B
        props->modifyFill(true);        // A again
        util()->commit();

        QCOMPARE(util()->undoList.size(), 1);
        const auto ops = util()->undoList.last()->operations;
        QCOMPARE(ops.size(), 3);
        const int a = util()->context->idOf(props);
        const int b = util()->context->idOf(options);
        QList<int> oids;
        for (Operation *o : ops) {
            QCOMPARE(o->type, OpUpdate);
            // An update moves nothing in a list, so both of its indexes stay at -1.
            QCOMPARE(o->oldIndex, -1);
            QCOMPARE(o->newIndex, -1);
            oids << o->oid;
        }
        QCOMPARE(oids, QList<int>({a, b, a}));
        QCOMPARE(valueIn(ops.at(0)->oldJson(), "penWidth").toInt(), 2);
        QCOMPARE(valueIn(ops.at(0)->newJson(), "penWidth").toInt(), 5);
        QCOMPARE(valueIn(ops.at(1)->oldJson(), "checkUpdate").toBool(), true);
        QCOMPARE(valueIn(ops.at(1)->newJson(), "checkUpdate").toBool(), false);
        // Old state is taken when an operation starts, not when the transaction does: the first
        // update has already raised the pen width from 2 to 5, so the third one starts from 5.
        QCOMPARE(valueIn(ops.at(2)->oldJson(), "penWidth").toInt(), 5);
        QCOMPARE(valueIn(ops.at(2)->oldJson(), "fill").toBool(), false);
        QCOMPARE(valueIn(ops.at(2)->newJson(), "fill").toBool(), true);
        QCOMPARE(ops.at(2)->oldJson().toObject().value("oid").toInt(), a);
    }

    // With no other element touched in between, the pending update keeps the old state from before
    // the first change and the new state from after the last. Undoing it goes back in one step,
    // pen width 5 to 2 and fill true to false.
    void runOfChangesOfOneElementIsOneUpdate()
    {
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        props->modifyPenWidth(5);
        props->modifyFill(true);
        props->modifyPythonPath("/py/other");
        util()->commit();
        const auto ops = util()->undoList.last()->operations;
        QCOMPARE(ops.size(), 1);
        QCOMPARE(valueIn(ops.at(0)->oldJson(), "penWidth").toInt(), 2);
        QCOMPARE(valueIn(ops.at(0)->oldJson(), "fill").toBool(), false);
        QCOMPARE(valueIn(ops.at(0)->newJson(), "penWidth").toInt(), 5);
        QCOMPARE(valueIn(ops.at(0)->newJson(), "pythonPath").toString(), QString("/py/other"));
    }

    void undoAndRedoRestoreExactly()
    {
        Config *c = ConfigUtil::currentConfig();
        ConfigProps *props = c->props();
        props->setZoom(150); // not saved, not recorded: must survive the replay
        util()->createRecentFile()->setName("/keep.draft");
        util()->commit();
        // Taken after the first commit, so it is the state that undoing only the second
        // transaction must reach.
        const QJsonValue before = snapshot();

        // The edits up to the commit mix updates of two elements with a creation, a move and a
        // removal, so the replay has to handle each kind and keep their order.
        props->modifyPenWidth(5);
        props->modifyPenColor(new QColor(9, 8, 7, 6));
        props->modifyTextMode(int(TextModeConfig::OX_TEXT));
        c->options()->modifyShowLastClick(false);
        props->modifyLastFile("/x.draft");
        util()->createRecentFile()->modifyName("/new.draft");
        // The list is "/keep.draft", "/new.draft" at this point. Moving index 1 to 0 swaps them,
        // which is why index 1 in the next line is the kept entry.
        c->modifyMoveInRecentFileList(c->recentFileList()->at(1), 0);
        c->recentFileList()->at(1)->modifyRemoveOnce(); // the kept entry goes
        util()->commit();
        const QJsonValue after = snapshot();
        QCOMPARE(recentNames(), QStringList{"/new.draft"});

        QList<bool> replaying;
        // Samples the replaying flag at each notification. A listener can tell a replay from a
        // user's edit only if the flag is already set when it is called and cleared once the
        // replay ends.
        util()->setListener([&](NewDocumentElement *, OperationType) { replaying << util()->replaying; });
        util()->rollback();
        util()->undo();
        QCOMPARE(snapshot(), before);
        QCOMPARE(recentNames(), QStringList{"/keep.draft"});
        QCOMPARE(props->zoom(), 150);
        // Two transactions were committed and one undone, which leaves one entry in each list.
        QCOMPARE(util()->undoList.size(), 1);
        QCOMPARE(util()->redoList.size(), 1);
        QVERIFY(!util()->transaction);
        QVERIFY(!replaying.isEmpty());
        QVERIFY(!replaying.contains(false));
        QVERIFY(!util()->replaying);

        util()->rollback();
        util()->redo();
        QCOMPARE(snapshot(), after);
        QCOMPARE(recentNames(), QStringList{"/new.draft"});
        QCOMPARE(props->zoom(), 150);
        QCOMPARE(util()->undoList.size(), 2);
        QCOMPARE(util()->redoList.size(), 0);

        // And once more, back and forth.
        util()->undo();
        // The second round works on elements that the first replay rebuilt, so it fails if a
        // replay loses ids or leaves an entry that can be used only once.
        QCOMPARE(snapshot(), before);
        util()->redo();
        QCOMPARE(snapshot(), after);
    }

    void undoOfRemovalRebuildsAtOldIndex()
    {
        Config *c = ConfigUtil::currentConfig();
        for (int i = 0; i < 3; ++i)
            util()->createRecentFile()->setName(QString("/%1").arg(i));
        util()->commit();
        RecentFile *middle = c->recentFileList()->at(1);
        // Read before the removal, so that nothing has to go through the old pointer afterwards.
        const int id = middle->oid();
        middle->modifyRemoveOnce();
        util()->commit();
        QCOMPARE(recentNames(), QStringList({"/0", "/2"}));

        util()->undo();
        QCOMPARE(recentNames(), QStringList({"/0", "/1", "/2"}));
        RecentFile *back = c->recentFileList()->at(1);
        QCOMPARE(back->oid(), id);
        // Operations refer to elements by oid. The rebuilt object has to be registered under the
        // old id, or later replays could not find it.
        QCOMPARE(util()->context->objectOf(id), static_cast<com::vorlen::serialize::DocumentElement *>(back));
        QCOMPARE(back->util(), static_cast<NewDeUtil *>(util()));
        util()->redo();
        QCOMPARE(recentNames(), QStringList({"/0", "/2"}));
    }

    // A commit drops the redo entries even when no transaction is open, and then adds no undo
    // entry. The undo list is empty at the end because undo() had moved its only entry to the redo
    // list.
    void commitAlwaysEmptiesRedo()
    {
        ConfigUtil::currentConfig()->props()->modifyFps(20);
        util()->commit();
        util()->undo();
        QCOMPARE(util()->redoList.size(), 1);
        QVERIFY(!util()->transaction);
        util()->commit(); // nothing open
        QCOMPARE(util()->redoList.size(), 0);
        QCOMPARE(util()->undoList.size(), 0);
    }

    void emptyCommit()
    {
        // This call opens a transaction without recording anything. Unlike a commit with nothing
        // open, committing it does add an undo entry, one with no operations.
        util()->currentTransaction();
        util()->commit();
        QCOMPARE(util()->undoList.size(), 1);
        QVERIFY(util()->undoList.last()->operations.isEmpty());
        const QJsonValue before = snapshot();
        util()->undo();
        QCOMPARE(snapshot(), before);
        QCOMPARE(util()->undoList.size(), 0);
        QCOMPARE(util()->redoList.size(), 1);
    }

    void undoAndRedoWithEmptyListsDoNothing()
    {
        int heard = 0;
        util()->setListener([&](NewDocumentElement *, OperationType) { ++heard; });
        util()->undo();
        util()->redo();
        QCOMPARE(heard, 0);
        QVERIFY(util()->undoList.isEmpty());
        QVERIFY(util()->redoList.isEmpty());
    }

    // Only the pending update is reverted. The creation became a finished operation when the pen
    // width change followed it, so the new entry stays in the list although the transaction that
    // recorded it is gone.
    void rollbackPutsPendingValuesBack()
    {
        Config *c = ConfigUtil::currentConfig();
        RecentFile *entry = util()->createRecentFile(); // recorded before the pending update
        c->props()->modifyPenWidth(8);
        c->props()->modifyShowZOrder(true);
        util()->rollback();
        QCOMPARE(c->props()->penWidth(), 2);
        QVERIFY(!c->props()->showZOrder());
        QVERIFY(!util()->transaction);
        QVERIFY(util()->undoList.isEmpty());
        // The earlier operation is dropped, not undone.
        QCOMPARE(c->recentFileList()->at(0), entry);
        util()->rollback(); // nothing open: nothing happens
    }

    // Recording the creation first moves the pending pen width update into the operation list and
    // empties the slot. The next change then starts a new update whose old value is 4, not the
    // default 2.
    void pendingSlotIsEmptyAfterRecording()
    {
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        props->modifyPenWidth(4);
        util()->createRecentFile();
        QCOMPARE(util()->currentTransaction()->pending.type, OpNone);
        props->modifyPenWidth(6);
        util()->commit();
        const auto ops = util()->undoList.last()->operations;
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops.at(0)->type, OpUpdate);
        QCOMPARE(ops.at(1)->type, OpCreate);
        QCOMPARE(ops.at(2)->type, OpUpdate);
        QCOMPARE(valueIn(ops.at(2)->oldJson(), "penWidth").toInt(), 4);
    }

    // The first change leaves a redo entry and the second an open transaction. Clearing empties
    // both lists but must not lose the pending update, which has not been committed yet.
    void clearHistoryKeepsTheOpenTransaction()
    {
        ConfigUtil::currentConfig()->props()->modifyFps(1);
        util()->commit();
        util()->undo();
        ConfigUtil::currentConfig()->props()->modifyFps(2);
        util()->clearHistory();
        QVERIFY(util()->undoList.isEmpty());
        QVERIFY(util()->redoList.isEmpty());
        QVERIFY(util()->transaction);
        QCOMPARE(util()->transaction->pending.type, OpUpdate);
    }

    void operationLetters()
    {
        // Several codes share the letter N, so a letter cannot be turned back into its code.
        QCOMPARE(util()->operationLetter(1), QString("N"));
        QCOMPARE(util()->operationLetter(0), QString("N"));
        QCOMPARE(util()->operationLetter(9), QString("N"));
        QCOMPARE(util()->operationLetter(5), QString("S"));
        QCOMPARE(util()->operationLetter(2), QString("C"));
    }
};

// No GUI application is needed, since QColor is a plain value type.
QTEST_GUILESS_MAIN(TestConfigUndo)
#include "tst_configundo.moc"
