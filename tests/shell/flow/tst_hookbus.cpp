// Event classes, listener points and tearing flows down in the middle of a dispatch.
#include "shell/flow/event.h"
#include "shell/flow/flow.h"
#include "shell/flow/listenerpoints.h"

#include <QtTest>

using namespace com::vorlen::utils;

namespace {
// Fires events and listener points and checks who is called, in what order and with which stamps.
// A firing calls the permanent handlers first, then reads activationCounter as its snapshot and
// calls the active registered units whose stamp is not above it. A handler can therefore build a
// flow that hears the same firing. The last tests delete flows from inside a firing, where units
// still waiting their turn must be skipped once gone. Handlers and units are kept in static lists
// per event class, so init empties them.
PW_EVENT(OnPing, int, QString);
PW_EVENT(OnTrigger);
PW_EVENT(OnOther);
PW_EVENT(OnShared);
PW_FIRE_ONLY_EVENT(OnNobody, int);

// A feature-module stand-in: built by a permanent handler, owns its flow,
// and deletes itself (and the flow) when the flow runs to its end.
struct Module {
    GU *root = nullptr;
    static Module *instance;
    static int built;
    // Must be created with new, since the finish callback deletes it. The tree is only wired up
    // here; the caller starts it.
    explicit Module(GU *tree)
    {
        ++built;
        instance = this;
        root = tree;
        root->setContext(this);
        root->setOnFinished([this] { delete this; });
    }
    ~Module()
    {
        instance = nullptr;
        root->detachAll();
        deleteFlow(root);
    }
};
Module *Module::instance = nullptr;
int Module::built = 0;

template <typename E> void resetEvent()
{
    // The units are only switched off and dropped from the list, not deleted. Handlers capture
    // locals of the test that added them, so they must be gone before the next test fires the
    // event.
    for (E *u : E::units())
        u->setActive(false);
    E::units().clear();
    E::handlers().clear();
}
} // namespace

class TestHookBus : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetEvent<OnPing>();
        resetEvent<OnTrigger>();
        resetEvent<OnOther>();
        resetEvent<OnShared>();
    }

    void handlersThenUnitsInOrder()
    {
        QStringList log;
        // Arguments reach each handler by value: h1 overwrites its own s, and h2 still gets x.
        OnPing::add([&](int n, QString s) { log << QString("h1 %1 %2").arg(n).arg(s); s = "changed"; });
        OnPing::add([&](int n, QString s) { log << QString("h2 %1 %2").arg(n).arg(s); });
        auto *u1 = OnPing::create([&](int n, QString s) { log << QString("u1 %1 %2").arg(n).arg(s); });
        auto *u2 = OnPing::create([&](int n, QString s) { log << QString("u2 %1 %2").arg(n).arg(s); });
        GU *flow = makeParallel({u1, u2});
        flow->start();
        OnPing::fire(7, "x");
        QCOMPARE(log, QStringList({"h1 7 x", "h2 7 x", "u1 7 x"})); // u1 ends the side-by-side unit
        flow->detachAll();
        deleteFlow(flow);
    }

    void snapshotBoundary()
    {
        // u1's handler activates u2 and u3; the first activation after the
        // snapshot takes exactly the snapshot and is still heard.
        QStringList log;
        OnTrigger *u2 = nullptr, *u3 = nullptr;
        auto *u1 = OnTrigger::create([&] {
            log << "u1";
            u2->setActive(true);
            u3->setActive(true);
        });
        u2 = OnTrigger::create([&] { log << "u2"; });
        u3 = OnTrigger::create([&] { log << "u3"; });
        u1->setActive(true);
        // Say u1 took stamp 10: the snapshot is 11, u2 gets 11 and is heard, u3 gets 12 and is
        // not.
        const qint64 snapshot = activationCounter;
        OnTrigger::fire();
        QCOMPARE(u2->stamp(), snapshot);
        QCOMPARE(u3->stamp(), snapshot + 1);
        QCOMPARE(log, QStringList({"u1", "u2"}));
        for (auto *u : {u1, u2, u3})
            delete u;
    }

    void lateAdditionsMissTheFiring()
    {
        QStringList log;
        OnOther::add([&] {
            log << "h";
            if (OnOther::handlers().size() == 1)
                OnOther::add([&] { log << "late handler"; });
        });
        OnOther *late = nullptr;
        auto *u = OnOther::create([&] {
            log << "u";
            late = OnOther::create([&] { log << "late unit"; });
            // This stamp equals the snapshot, which alone would let the unit be heard; it is
            // missed because it joined the list after the firing had begun.
            late->setActive(true);
        });
        u->setActive(true);
        OnOther::fire();
        QCOMPARE(log, QStringList({"h", "u"}));
        delete u;
        delete late;
    }

    void unregisteredAndInactiveUnits()
    {
        int heard = 0;
        auto *gone = OnTrigger::create([&] { ++heard; });
        auto *idle = OnTrigger::create([&] { ++heard; });
        // gone is active but off the list, idle is listed but not activated: a unit needs both to
        // be called.
        gone->setActive(true);
        gone->unregister();
        OnTrigger::fire();
        QCOMPARE(heard, 0);
        QCOMPARE(OnTrigger::units().size(), 1);
        QCOMPARE(OnTrigger::units().first(), idle);
        delete gone;
        delete idle;
    }

    void moduleHearsItsOwnTrigger()
    {
        Module::built = 0;
        int heard = 0;
        OnTrigger *unit = nullptr;
        OnTrigger::add([&] {
            if (Module::instance)
                return;
            unit = OnTrigger::create([&] { ++heard; });
            new Module(makeLoop(unit));
            Module::instance->root->start();
        });
        // With the counter at 100 the root takes 100 and the unit 101, so the snapshot after the
        // handlers is 102. 101 is within it, so the unit is heard and then re-armed with 102. On
        // the second firing the handler returns early, the snapshot is 103 and 102 is heard.
        activationCounter = 100;
        OnTrigger::fire();
        QCOMPARE(Module::instance->root->stamp(), qint64(100));
        QCOMPARE(heard, 1);
        QCOMPARE(unit->stamp(), qint64(102)); // re-armed at the snapshot
        OnTrigger::fire();
        QCOMPARE(heard, 2);
        QCOMPARE(Module::built, 1);
        delete Module::instance;
    }

    void nestedFiringCompletesFirst()
    {
        QStringList log;
        int depth = 0;
        OnOther::add([&] {
            log << QString("h%1").arg(depth);
            // Only the call at depth 0 fires again, which stops the recursion after one nested
            // dispatch.
            if (depth++ == 0)
                OnOther::fire();
        });
        auto *u = OnOther::create([&] { log << "u"; });
        GU *flow = makeLoop(u);
        flow->start();
        OnOther::fire();
        // The nested dispatch runs whole inside h0; the outer snapshot is read
        // afterwards, so the unit it re-armed is heard once more.
        QCOMPARE(log, QStringList({"h0", "h1", "u", "u"}));
        flow->detachAll();
        deleteFlow(flow);
    }

    // Nothing can listen: no unit anywhere hears it and no stamp is taken.
    void fireOnlyEventCallsNothing()
    {
        int heard = 0;
        GU *flow = makeLoop(OnTrigger::create([&] { ++heard; }));
        flow->start();
        const qint64 before = activationCounter;
        OnNobody::fire(3);
        QCOMPARE(activationCounter, before);
        QCOMPARE(heard, 0);
        QVERIFY(OnNobody::handlers().isEmpty());
        flow->detachAll();
        deleteFlow(flow);
    }

    void functionPoints()
    {
        LF0<bool> none;
        int calls = 0;
        QCOMPARE(none.fireWith([&](bool) { ++calls; }), false);
        QCOMPARE(calls, 0);

        LF0<bool> point;
        auto *a = point.create([](bool) { return true; });
        auto *b = point.create([](bool) { return false; });
        // Each unit sits in its own loop because a finished branch would end the side-by-side unit
        // and silence the other. Both are asked, and the result is that of the last one, false.
        GU *flow = makeParallel({makeLoop(a), makeLoop(b)});
        flow->start();
        QList<bool> seen;
        QCOMPARE(point.fireWith([&](bool r) { seen << r; }), false);
        QCOMPARE(seen, QList<bool>({true, false}));
        deleteFlow(flow);

        enum Flag { Stop = 0, Go = 1 };
        GLF3<int *, float, float, Flag> walk;
        // Without units this point answers Go, which is 1, not the zero value Stop.
        QCOMPARE(walk.fire(nullptr, 0, 0), Go);

        GLF3<int *, float, float, Flag> stopping;
        GU *seenUnit = nullptr;
        auto *w1 = stopping.create([&](GU *self, int *, float x, float, Flag) { seenUnit = self; return x > 1 ? Stop : Go; });
        auto *w2 = stopping.create([&](GU *, int *, float, float, Flag) { return Go; });
        // With x = 2, w1 returns Stop and the walk ends there; otherwise w2's Go would be the last
        // result and be returned instead.
        stopping.setStopWhen([](Flag f) { return f == Stop; });
        GU *flow2 = makeParallel({makeLoop(w1), makeLoop(w2)});
        flow2->start();
        QCOMPARE(stopping.fire(nullptr, 2, 0), Stop);
        QCOMPARE(seenUnit, w1);
        deleteFlow(flow2);
    }

    void procedurePoints()
    {
        LP2<int, QString> point;
        QStringList log;
        auto *w = point.create([&](int n, QString s) { log << QString::number(n) + s; });
        GLP1<int *> gpoint;
        GU *self = nullptr;
        auto *gw = gpoint.create([&](GU *u, int *) { self = u; });
        GU *flow = makeParallel({makeLoop(w), makeLoop(gw)});
        flow->start();
        point.fire(1, "a");
        point.fire(2, "b");
        gpoint.fire(nullptr);
        QCOMPARE(log, QStringList({"1a", "2b"}));
        QCOMPARE(self, gw);
        deleteFlow(flow);
    }

    // Two branches of one module wait on the same event; the first ends the
    // flow and the module deletes it while the dispatch still holds the second.
    void teardownWhileDispatchHoldsUnits()
    {
        int second = 0;
        auto *w1 = OnShared::create([] {});
        auto *w2 = OnShared::create([&] { ++second; });
        // Nothing deletes this module by hand: w1 finishes the parallel root, whose finish
        // callback deletes the module and with it w2.
        new Module(makeParallel({w1, w2}));
        Module::instance->root->start();
        OnShared::fire();
        QVERIFY(!Module::instance);
        QCOMPARE(second, 0);
        QVERIFY(OnShared::units().isEmpty());
        // Would touch a freed unit if the teardown had left one in the list.
        OnShared::fire();
    }

    // An action fires an event whose handler tears down the very flow the
    // outer runFlow is stepping.
    void teardownFromNestedDispatch()
    {
        QStringList log;
        OnOther::add([&] {
            log << "teardown";
            delete Module::instance;
        });
        auto *wait = OnTrigger::create([&] { log << "trigger"; });
        // The second child is still running when its tree is deleted, so the stepping must stop
        // without reading the next sibling, whose entry stays out of the log.
        new Module(makeSequence({wait, makeAction([&] { OnOther::fire(); }), makeAction([&] { log << "never"; })}));
        Module::instance->root->start();
        OnTrigger::fire();
        QCOMPARE(log, QStringList({"trigger", "teardown"}));
        QVERIFY(!Module::instance);
        QVERIFY(OnTrigger::units().isEmpty());
    }

    // A listener-point unit deleted by an earlier unit of the same firing.
    void teardownInsideListenerPoint()
    {
        LP0 point;
        GU *other = nullptr;
        int heard = 0;
        // other is captured by reference because its tree is built only later. Deleting it frees
        // b, which the same firing had still to call.
        auto *a = point.create([&] { deleteFlow(other); other = nullptr; });
        auto *b = point.create([&] { ++heard; });
        GU *first = makeLoop(a);
        other = makeLoop(b);
        first->start();
        other->start();
        point.fire();
        QCOMPARE(heard, 0);
        deleteFlow(first);
    }
};

QTEST_GUILESS_MAIN(TestHookBus)
#include "tst_hookbus.moc"
