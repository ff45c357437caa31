// The module life cycle: built on the first firing of its trigger, hearing that very firing,
// alive until its flow ends, then gone with all its units.
#include "shell/flow/event.h"
#include "shell/modules/featuremodule.h"
#include "shell/modules/singletons.h"

#include <QtTest>

using namespace com::vorlen::utils;
using namespace com::vorlen::pinwell;

namespace {

PW_EVENT(OnKick);
PW_EVENT(OnOther, int);
PW_EVENT_NO_ADD(OnStop);

struct Resident : FeatureModule {
    static int built;
    Resident() { ++built; }
};
int Resident::built = 0;
struct SingleRun : FeatureModule {};
struct First : FeatureModule {};
struct Second : FeatureModule {};
struct Stopping : FeatureModule {};

Resident *resident = nullptr;
SingleRun *singleRun = nullptr;
First *first = nullptr;
Second *second = nullptr;
Stopping *stopping = nullptr;

QStringList journal;

// A counter made at load: a read from another file's initialiser that ran first creates it.
struct Counted {
    static int made;
    Counted() { ++made; }
};
int Counted::made = 0;
Counted *counted = nullptr;
Counted *readEarly = loadTimeInstance(counted);
[[maybe_unused]] const bool countedAtLoad = (loadTimeInstance(counted), true);

} // namespace

class TestFeatureModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registration builds nothing.
        registerModule<OnKick, Resident>(resident, [](Resident *) -> GU * {
            return makeWhile(always, OnKick::create([] { journal << "resident"; }));
        });
        registerModule<OnOther, SingleRun>(singleRun, [](SingleRun *) -> GU * {
            return OnOther::create([](int n) { journal << QString("single %1").arg(n); });
        });
        registerModule<OnOther, First>(first, [](First *) -> GU * {
            journal << "build first";
            return makeWhile(always, OnOther::create([](int) { journal << "first"; }));
        });
        registerModule<OnOther, Second>(second, [](Second *) -> GU * {
            journal << "build second";
            return makeWhile(always, OnOther::create([](int) { journal << "second"; }));
        });
        registerModule<OnKick, Stopping>(stopping, [](Stopping *) -> GU * {
            return makeSequence({OnKick::create([] { journal << "stopping kicked"; }),
                                 OnStop::create([] { journal << "stopped"; })});
        });
        QVERIFY(!resident);
        QVERIFY(!singleRun);
        QVERIFY(!first);
        QVERIFY(!second);
        QVERIFY(!stopping);
    }

    void init() { journal.clear(); }

    void builtOnceAndHearsTheBuildingFiring()
    {
        OnKick::fire();
        QVERIFY(resident);
        QCOMPARE(Resident::built, 1);
        QCOMPARE(journal.count("resident"), 1);
        Resident *alive = resident;
        const QVector<OnKick *> units = OnKick::units();
        OnKick::fire();
        QCOMPARE(resident, alive);
        QCOMPARE(Resident::built, 1);
        QCOMPARE(OnKick::units(), units);
        QCOMPARE(journal.count("resident"), 2);
    }

    void sharedTriggerBuildsInRegistrationOrder()
    {
        OnOther::fire(7);
        // Permanent handlers first (the builds), then the units in creation order.
        QCOMPARE(journal, QStringList({"build first", "build second", "single 7", "first", "second"}));
        journal.clear();
        OnOther::fire(8);
        // The single-run module was gone and is built anew, its unit now the newest; the
        // residents are not rebuilt.
        QCOMPARE(journal, QStringList({"first", "second", "single 8"}));
    }

    void singleRunLeavesNothing()
    {
        OnOther::fire(1);
        QVERIFY(!singleRun);
        QVERIFY(first && second);
        // Only the two residents still wait on the event.
        QCOMPARE(OnOther::units().size(), 2);
    }

    void endedFlowClearsPointerAndUnits()
    {
        if (!stopping)
            OnKick::fire();
        QVERIFY(stopping);
        QCOMPARE(OnStop::units().size(), 1);
        OnStop::fire();
        QVERIFY(journal.contains("stopped"));
        QVERIFY(!stopping);
        QVERIFY(OnStop::units().isEmpty());
        // Only the resident's unit is left on the trigger.
        QCOMPARE(OnKick::units().size(), 1);
    }

    void loadTimeSingletonMadeOnce()
    {
        QVERIFY(readEarly);
        QCOMPARE(readEarly, counted);
        QCOMPARE(Counted::made, 1);
    }
};

QTEST_GUILESS_MAIN(TestFeatureModule)
#include "tst_featuremodule.moc"
