// Flow units and the engine that steps them.
#include "shell/flow/event.h"
#include "shell/flow/flow.h"
#include "shell/flow/listenerpoints.h"

#include <QtTest>

using namespace com::vorlen::utils;

namespace {
// Builds flow trees with the make functions, starts them and moves them on by firing listener
// points, then compares logs, active flags and activation stamps. A started flow runs its actions
// until it reaches a waiting unit; firing that unit's point runs its handler and steps the tree
// onward. Stamps come from the shared activationCounter, so they are compared with each other or
// with a value read beforehand. Units of an event class also sit in that class's static list, so
// trees holding them are detached before they are deleted.
PW_EVENT(EvA);
PW_EVENT(EvB);

// A unit that logs its destruction, to see what deleteFlow reaches and in which order.
struct Probe : EU {
    explicit Probe(QStringList *log, QString name) : log(log), name(std::move(name)) { action = [] {}; }
    ~Probe() override { log->append(name); }
    // Must outlive the probe, because the destructor writes to it.
    QStringList *log;
    QString name;
};

// Deletes a whole tree built in a test, detaching it first.
struct TreeGuard {
    GU *root;
    ~TreeGuard()
    {
        // Runs at scope exit, so the tree is freed even when a failed QCOMPARE or QVERIFY leaves
        // the test early. The guard must be declared after the points its units came from, so that
        // it is destroyed before them.
        root->detachAll();
        deleteFlow(root);
    }
};
} // namespace

class TestFlow : public QObject {
    Q_OBJECT
private slots:
    void newUnitIsBlank()
    {
        GU u;
        QCOMPARE(u.kind(), int(GuKind::Action));
        QVERIFY(!u.isActive());
        QCOMPARE(u.stamp(), qint64(0));
        QVERIFY(!u.parent());
        QVERIFY(u.children()->isEmpty());
        QVERIFY(!u.context());
    }

    // A unit is constructed as an action; the builder or create operation that
    // makes it gives it its kind.
    void kindsComeFromTheMaker()
    {
        WFRL loop;
        GWFRL guard;
        IEB ifElse;
        PUB sideBySide;
        AU sequence;
        GUP0 wait;
        for (GU *bare : std::initializer_list<GU *>{&loop, &guard, &ifElse, &sideBySide, &sequence, &wait})
            QCOMPARE(bare->kind(), int(GuKind::Action));

        LP0 point;
        LF0<bool> fpoint;
        EvA *sub = EvA::create([] {});
        GU *made[] = {makeWhile([] { return true; }, makeAction([] {})),
                      makeGuard([](GU *) { return true; }, makeAction([] {})),
                      makeIfElse([] { return true; }, makeAction([] {}), makeAction([] {})),
                      makeParallel({makeAction([] {})}),
                      makeSequence({makeAction([] {})}),
                      makeAction([] {}),
                      point.create([] {}),
                      fpoint.create([](bool r) { return r; }),
                      sub};
        const int kinds[] = {GuKind::Loop, GuKind::Guard,  GuKind::IfElse, GuKind::SideBySide, GuKind::Sequence,
                             GuKind::Action, GuKind::Wait, GuKind::Wait,   GuKind::Wait};
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(made[i]->kind(), kinds[i]);
            made[i]->detachAll();
            deleteFlow(made[i]);
        }
    }

    void activationStamps()
    {
        GU a, b, c;
        // Read first because earlier tests have moved the counter. With n = 5, the three units
        // take 5, 6 and 7 and the counter stands at 8; switching b off keeps its 6, and switching
        // it on again takes 8.
        const qint64 n = activationCounter;
        a.setActive(true);
        b.setActive(true);
        c.setActive(true);
        QCOMPARE(a.stamp(), n);
        QCOMPARE(b.stamp(), n + 1);
        QCOMPARE(c.stamp(), n + 2);
        QCOMPARE(activationCounter, n + 3);
        b.setActive(false);
        QCOMPARE(b.stamp(), n + 1);
        QVERIFY(!b.isActive());
        b.setActive(true);
        QCOMPARE(b.stamp(), n + 3);
    }

    void treeOperations()
    {
        int rootCtx = 0, leafCtx = 0;
        GU root, mid, leaf;
        root.setContext(&rootCtx);
        leaf.setContext(&leafCtx);
        root.addChild(&mid);
        mid.addChild(&leaf);
        // The leaf was given a context of its own, yet the answer comes from the top of its tree:
        // rootCtx wins over leafCtx.
        QCOMPARE(leaf.context(), static_cast<void *>(&rootCtx));
        QCOMPARE(leaf.parent(), &mid);

        GU p, x;
        p.addChild(&x);
        // A duplicate is stored as a second entry, and removeChild takes out one entry per call,
        // so the size goes from 2 to 1.
        p.addChild(&x);
        QCOMPARE(p.children()->size(), 2);
        p.removeChild(&x);
        QCOMPARE(p.children()->size(), 1);
        p.removeChild(&root); // not a child: nothing happens
        QCOMPARE(p.children()->size(), 1);
        QCOMPARE(x.setBody([](GU *) {}), &x);
    }

    void runFlowNullDoesNothing() { runFlow(nullptr); }

    void sequenceRestartsAndFinishes()
    {
        QStringList log;
        LP0 point;
        GUP0 *w = point.create([&] { log << "W"; });
        AU *root = makeSequence({makeAction([&] { log << "A"; }), w, makeAction([&] { log << "B"; })});
        TreeGuard g{root};
        int finished = 0;
        root->setOnFinished([&] { ++finished; });
        // Start logs A and stops at w. The firing then logs W and B, and the sequence goes back to
        // its first child, so A is logged again and w waits once more. The root is inactive by
        // then and its finish callback has run once.
        root->start();
        QCOMPARE(log, QStringList({"A"}));
        QVERIFY(w->isActive());
        QCOMPARE(finished, 0);
        point.fire();
        QCOMPARE(log, QStringList({"A", "W", "B", "A"}));
        QVERIFY(w->isActive());
        QVERIFY(!root->isActive());
        QCOMPARE(finished, 1);
    }

    void startActivatesRootFirst()
    {
        LP0 point;
        GUP0 *w = point.create([] {});
        AU *root = makeSequenceOfOne(w);
        TreeGuard g{root};
        root->start();
        QVERIFY(root->isActive());
        QVERIFY(root->stamp() < w->stamp());
    }

    void loopRearmsItsBody()
    {
        LP0 p1, p2;
        int actions = 0;
        GUP0 *w1 = p1.create([] {});
        GUP0 *w2 = p2.create([] {});
        WFRL *root = makeLoopSequence({w1, makeAction([&] { ++actions; }), w2});
        TreeGuard g{root};
        root->start();
        // Each pass goes once round the loop: p1 runs the action and hands over to w2, p2 ends the
        // body and re-arms w1 with a stamp newer than w2's. The second pass proves the re-armed
        // body works like the first.
        for (int pass = 1; pass <= 2; ++pass) {
            p1.fire();
            QVERIFY(w2->isActive());
            QVERIFY(!w1->isActive());
            p2.fire();
            QVERIFY(w1->isActive());
            QVERIFY(w1->stamp() > w2->stamp());
            QCOMPARE(actions, pass);
        }
    }

    void chooserUnitsFinishAtOnce_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("loop false") << 0;
        QTest::newRow("if-else false, no else") << 1;
        QTest::newRow("guard false") << 2;
        QTest::newRow("empty sequence") << 3;
        QTest::newRow("empty side by side") << 4;
    }
    void chooserUnitsFinishAtOnce()
    {
        QFETCH(int, shape);
        LP0 point;
        bool entered = false;
        GU *inner = makeAction([&] { entered = true; });
        GU *first = nullptr;
        switch (shape) {
        case 0: first = makeWhile([] { return false; }, inner); break;
        case 1: first = makeIfElse([] { return false; }, inner, nullptr); break;
        case 2: first = makeGuard([](GU *) { return false; }, inner); break;
        // The two empty shapes have no place for inner, so it is deleted here; in the other shapes
        // it belongs to the tree and is freed by the guard.
        case 3: first = makeSequence(new QVector<GU *>); deleteFlow(inner); break;
        default: first = makeParallel(new QVector<GU *>); deleteFlow(inner); break;
        }
        GUP0 *w = point.create([] {});
        AU *root = makeSequence({first, w});
        TreeGuard g{root};
        root->start();
        QVERIFY(!entered);
        QVERIFY(w->isActive());
    }

    void sideBySideEndsAllBranches()
    {
        LP0 p1, p2, p3;
        GUP0 *w1 = p1.create([] {});
        GUP0 *w2 = p2.create([] {});
        GUP0 *w3 = p3.create([] {});
        AU *root = makeSequence({makeParallel({w1, w2}), w3});
        TreeGuard g{root};
        root->start();
        QVERIFY(w1->isActive() && w2->isActive());
        QVERIFY(w1->stamp() < w2->stamp());
        QVERIFY(!w3->isActive());
        // One finished branch ends the whole unit: w2 is switched off although p2 has not fired,
        // and the sequence moves on to w3.
        p1.fire();
        QVERIFY(!w2->isActive());
        QVERIFY(w3->isActive());
        int heard = 0;
        w2->handler = [&] { ++heard; };
        p2.fire();
        QCOMPARE(heard, 0);
    }

    void sideBySideWithActionBranchNeverStartsTheRest()
    {
        LP0 point;
        QStringList log;
        GUP0 *w = point.create([] {});
        // The first branch is done as soon as it runs, which ends the side-by-side unit before the
        // second branch is entered, so the log holds one entry.
        AU *root = makeSequence({makeParallelSequences({makeAction([&] { log << "one"; }),
                                                        makeAction([&] { log << "two"; })}),
                                 w});
        TreeGuard g{root};
        root->start();
        QCOMPARE(log, QStringList({"one"}));
        QVERIFY(w->isActive());
    }

    void detachAllLeavesOnlyEventLists()
    {
        EvA *a = EvA::create([] {});
        EvB *b = EvB::create([] {});
        AU *seq = makeSequence({a, b, makeAction([] {})});
        QCOMPARE(EvA::units().size(), 1);
        QCOMPARE(EvB::units().size(), 1);
        seq->detachAll();
        QVERIFY(EvA::units().isEmpty());
        QVERIFY(EvB::units().isEmpty());
        // The children are still linked after detaching, so deleteFlow can still reach the whole
        // tree.
        QCOMPARE(seq->children()->size(), 3);
        deleteFlow(seq);
    }

    // The first owned flow ends the job and deletes the context, and with it
    // every owned tree; the trees still ahead must not be stepped or read.
    void contextDeletedByItsFirstUnit()
    {
        LP0 point;
        bool secondRan = false;
        auto *ctx = new GuContext;
        // The delete happens inside runUnits, while that method is still walking the owned trees.
        // ctx dangles afterwards, and nothing is left here to free.
        ctx->addUnit(makeSequence({makeAction([&] { delete ctx; }), point.create([] {})}));
        ctx->addUnit(makeSequence({makeAction([&] { secondRan = true; }), point.create([] {})}));
        ctx->runUnits();
        QVERIFY(!secondRan);
    }

    void deleteFlowChildrenFirst()
    {
        QStringList log;
        auto *root = new Probe(&log, "root");
        auto *mid = new Probe(&log, "mid");
        root->addChild(mid);
        mid->addChild(new Probe(&log, "leaf1"));
        mid->addChild(new Probe(&log, "leaf2"));
        root->addChild(new Probe(&log, "last"));
        // Each subtree is finished before its next sibling: mid's two leaves, mid itself, then
        // last, and the root at the very end.
        deleteFlow(root);
        QCOMPARE(log, QStringList({"leaf1", "leaf2", "mid", "last", "root"}));
    }
};

QTEST_GUILESS_MAIN(TestFlow)
#include "tst_flow.moc"
