// Walk contexts: listener points with flow wait units, the walk state, and
// what the context frees.
#include "shell/flow/flow.h"
#include "lang/parser/walkcontext.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;
using namespace com::vorlen::utils;

// Builds small walk contexts and fires their listener points by hand, without parsing or walking a
// document. A wait unit is created on a point, usually wrapped in makeLoop, handed to the context
// with addUnit and started by runUnits; only then does fire on that point reach its handler. The
// cases check what handlers receive, how their results combine, and that deleting the context
// deletes its units.
class TestWalkContext : public QObject {
    Q_OBJECT
private slots:
    void newContext()
    {
        WalkContext ctx;
        QCOMPARE(ctx.walkState, int(WalkOn));
        QVERIFY(ctx.enterProcs && ctx.leaveProcs && ctx.enterFuncs && ctx.leaveFuncs);
        QVERIFY(ctx.units().isEmpty());
    }

    void firingWithoutActiveUnitsCallsNothing()
    {
        WalkContext ctx;
        int calls = 0;
        GU *inactive = ctx.enterFuncs->create([&calls](GU *, MyNode *, float, float, WalkProcFlag r) {
            ++calls;
            return r;
        });
        ctx.addUnit(inactive); // never run: stays inactive
        NullNode node(nullptr);
        QCOMPARE(ctx.enterFuncs->fire(&node, 1, 2), WalkOn);
        // The bare 1 pins the numeric value of WalkOn, which an idle point hands back.
        QCOMPARE(int(ctx.leaveFuncs->fire(&node, 1, 2)), 1);
        ctx.enterProcs->fire(&node, 0, 0);
        QCOMPARE(calls, 0);
    }

    void handlersSeeTheNodeAndSetTheWalkState()
    {
        WalkContext ctx;
        TextNode node(nullptr, "x", 4);
        QList<float> seen;
        auto *unit = ctx.enterProcs->create([&ctx, &seen, &node](GU *self, MyNode *n, float x, float y) {
            // A failed check here leaves only the handler, so seen stays empty and the comparison
            // after the firings fails too.
            QVERIFY(self);
            QCOMPARE(n, static_cast<MyNode *>(&node));
            seen << x << y;
            ctx.walkState = WalkStop;
        });
        ctx.addUnit(makeLoop(unit)); // subscribed for every firing
        ctx.runUnits();
        ctx.enterProcs->fire(&node, 1.5f, 2.5f);
        ctx.enterProcs->fire(&node, 3.0f, 4.0f);
        QCOMPARE(seen, (QList<float>{1.5f, 2.5f, 3.0f, 4.0f}));
        // The state was already WalkStop at the second firing, yet its numbers arrived: fire does
        // not look at walkState.
        QCOMPARE(ctx.walkState, int(WalkStop));
    }

    void unitCreatedDuringFiringWaitsForTheNext()
    {
        WalkContext ctx;
        int late = 0;
        bool created = false;
        auto *first = ctx.leaveProcs->create([&](GU *, MyNode *, float, float) {
            // The looped unit runs again at the second firing; without this flag it would add
            // another late unit then.
            if (created)
                return;
            created = true;
            auto *second = ctx.leaveProcs->create([&late](GU *, MyNode *, float, float) { ++late; });
            auto *loop = makeLoop(second);
            ctx.addUnit(loop);
            // runUnits has already run, so the new loop is started by hand, while the point is
            // still firing.
            runFlow(loop);
        });
        ctx.addUnit(makeLoop(first));
        ctx.runUnits();
        NullNode node(nullptr);
        ctx.leaveProcs->fire(&node, 0, 0);
        QCOMPARE(late, 0);
        ctx.leaveProcs->fire(&node, 0, 0);
        QCOMPARE(late, 1);
    }

    void functionPointFoldsAndStops()
    {
        WalkContext ctx;
        QStringList order;
        // The last argument is the previous handler's result: a gets 1 and returns 2, b gets 2 and
        // returns 3, c gets 3.
        auto *a = ctx.enterFuncs->create([&order](GU *, MyNode *, float, float, WalkProcFlag r) {
            order << QString("a%1").arg(int(r));
            return WalkSkipNode;
        });
        auto *b = ctx.enterFuncs->create([&order](GU *, MyNode *, float, float, WalkProcFlag r) {
            order << QString("b%1").arg(int(r));
            return WalkStop;
        });
        auto *c = ctx.enterFuncs->create([&order](GU *, MyNode *, float, float, WalkProcFlag r) {
            order << QString("c%1").arg(int(r));
            return WalkOn;
        });
        ctx.addUnit(makeLoop(a));
        ctx.addUnit(makeLoop(b));
        ctx.addUnit(makeLoop(c));
        ctx.runUnits();
        NullNode node(nullptr);
        QList<int> results;
        // Without a stop condition b's WalkStop ends nothing, and the value returned is that of
        // the last handler, c.
        QCOMPARE(ctx.enterFuncs->fireWith(&node, 0, 0, [&results](WalkProcFlag r) { results << int(r); }), WalkOn);
        QCOMPARE(order, (QStringList{"a1", "b2", "c3"}));
        QCOMPARE(results, (QList<int>{2, 3, 1}));

        order.clear();
        ctx.enterFuncs->setStopWhen([](WalkProcFlag r) { return r == WalkStop; });
        QCOMPARE(ctx.enterFuncs->fire(&node, 0, 0), WalkStop);
        QCOMPARE(order, (QStringList{"a1", "b2"}));
    }

    void deletingTheContextFreesItsFlows()
    {
        int freed = 0;
        {
            auto *ctx = new WalkContext;
            auto *wait = ctx->enterProcs->create([](GU *, MyNode *, float, float) {});
            auto *funcWait = ctx->leaveFuncs->create([](GU *, MyNode *, float, float, WalkProcFlag r) { return r; });
            // The context is given only the guard, so wait must be deleted by way of it: two units
            // added, three objects freed.
            auto *guard = makeGuard([](GU *) { return true; }, wait);
            ctx->addUnit(guard);
            ctx->addUnit(funcWait);
            QObject::connect(wait, &QObject::destroyed, [&freed] { ++freed; });
            QObject::connect(funcWait, &QObject::destroyed, [&freed] { ++freed; });
            QObject::connect(guard, &QObject::destroyed, [&freed] { ++freed; });
            ctx->runUnits();
            delete ctx;
        }
        QCOMPARE(freed, 3);
    }
};

QTEST_GUILESS_MAIN(TestWalkContext)
#include "tst_walkcontext.moc"
