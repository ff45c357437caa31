// The paint-order commands: one step up or down from the far end of the selection, to the top or
// bottom in selection order; each command that moves an entry is one undo step that undo takes
// back, and a change the document's listener hears (so it is saved); each module is built by its
// event and gone after it. A one-step command shows the numbers, hidden again 3 s later by its
// own delayed call, which ends no in-place edit and is no change of the document.
#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "docmodel/diagram/doctracking.h"
#include "interaction/arrangetest.h"
#include "interaction/zorder.h"
#include "support/delayedcalls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace arrangetest;
using namespace com::vorlen::pinwell::ui::framework;
using com::vorlen::pinwell::doc::EditSurvivesConfigChanges;
using namespace com::vorlen::utils;

namespace {

// A, U, B and T, bottom first.
struct Stack : Scene {
    Stack()
    {
        addNote("A", 0, 0, 10, 10);
        addNote("U", 20, 0, 10, 10);
        addNote("B", 40, 0, 10, 10);
        addNote("T", 60, 0, 10, 10);
        done();
    }
};

void fire(const QString &command)
{
    if (command == "up")
        OnBringToFrontOneUnitAction::fire(nullptr);
    else if (command == "down")
        OnBringToBackOneUnitAction::fire(nullptr);
    else if (command == "front")
        OnBringToFrontAction::fire(nullptr);
    else
        OnBringToBackAction::fire(nullptr);
}

bool noModuleAlive()
{
    return !bringToFrontOneUnitActionModule && !bringToBackOneUnitActionModule && !moveZOrderToFrontModule
           && !moveZOrderToBackModule;
}

bool numbersShown() { return canvastest::view()->showZOrder(); }

// Counts what the document's change listener hears while it lives.
struct HeardChanges {
    int count = 0;
    HeardChanges()
    {
        SingleDocUtil::instance()->setListener(
            [this](com::vorlen::doc::NewDocumentElement *, com::vorlen::doc::OperationType) { ++count; });
    }
    ~HeardChanges() { SingleDocUtil::instance()->setListener(nullptr); }
};

// The value of the first property named `key` anywhere in a saved file's JSON.
QJsonValue savedValue(const QJsonValue &json, const QString &key)
{
    if (json.isObject()) {
        const QJsonObject o = json.toObject();
        if (o.contains(key))
            return o.value(key).toObject().value("value");
        for (const QJsonValue &v : o) {
            const QJsonValue found = savedValue(v, key);
            if (!found.isUndefined())
                return found;
        }
    } else if (json.isArray()) {
        for (const QJsonValue &v : json.toArray()) {
            const QJsonValue found = savedValue(v, key);
            if (!found.isUndefined())
                return found;
        }
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue savedValue(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonValue(QJsonValue::Undefined);
    return savedValue(QJsonDocument::fromJson(f.readAll()).object(), key);
}

} // namespace

class TestZOrder : public QObject {
    Q_OBJECT

    DelayedCalls timers{0};
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        registerMoveZOrderToFront();
        registerBringToFrontOneUnitAction();
        registerMoveZOrderToBack();
        registerBringToBackOneUnitAction();
        QVERIFY(noModuleAlive());
        QVERIFY(dir.isValid());
        ConfigUtil::setFilePath(dir.filePath("config.json"));
        zOrderNumbersCtx()->postDelayed = [this](std::function<void()> f, int delay) { timers.post(std::move(f), delay); };
    }

    void init() { timers.pending.clear(); }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("order");
        QTest::newRow("up, A and B") << "up" << QStringList{"A", "B"} << "U A T B";
        QTest::newRow("down, U and T") << "down" << QStringList{"U", "T"} << "U A T B";
        QTest::newRow("up, the two topmost exchange") << "up" << QStringList{"B", "T"} << "A U T B";
        QTest::newRow("down, the two lowest exchange") << "down" << QStringList{"A", "U"} << "U A B T";
        QTest::newRow("up, the topmost stays") << "up" << QStringList{"T"} << "A U B T";
        QTest::newRow("down, the lowest stays") << "down" << QStringList{"A"} << "A U B T";
        QTest::newRow("up, nothing selected") << "up" << QStringList{} << "A U B T";
        QTest::newRow("down, nothing selected") << "down" << QStringList{} << "A U B T";
        QTest::newRow("front, A then B") << "front" << QStringList{"A", "B"} << "U T A B";
        QTest::newRow("front, B then A") << "front" << QStringList{"B", "A"} << "U T B A";
        QTest::newRow("front, the topmost alone") << "front" << QStringList{"T"} << "A U B T";
        QTest::newRow("back, A then B") << "back" << QStringList{"A", "B"} << "B A U T";
        QTest::newRow("back, B then A") << "back" << QStringList{"B", "A"} << "A B U T";
        QTest::newRow("back, nothing selected") << "back" << QStringList{} << "A U B T";
    }
    // One undo step and a change the listener hears exactly when the order changed, taken back
    // by undo; numbers only after a one-step command, with or without a change.
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, selection);
        QFETCH(QString, order);
        Stack s;
        s.select(selection);
        canvastest::view()->setShowZOrder(false);
        HeardChanges heard;
        fire(command);
        QVERIFY(noModuleAlive());
        QCOMPARE(s.order(), order);
        const bool moved = order != "A U B T";
        QCOMPARE(heard.count > 0, moved);
        QCOMPARE(s.undoSteps(), moved ? 1 : 0);
        QVERIFY(!s.util.transaction || s.util.transaction->operationSet->operations.isEmpty());
        const bool oneStep = command == "up" || command == "down";
        QCOMPARE(numbersShown(), oneStep);
        QCOMPARE(timers.pending.size(), oneStep ? 1 : 0);
        if (!moved)
            return;
        s.util.undo();
        QCOMPARE(s.order(), QString("A U B T"));
        s.util.redo();
        QCOMPARE(s.order(), order);
    }

    // Each step posts its own reset: the numbers go 3 s after the first of two quick steps, and
    // the second reset finds them gone.
    void numbersHiddenAfterThreeSeconds()
    {
        Stack s;
        s.select({"A"});
        canvastest::view()->setShowZOrder(false);
        fire("up");
        timers.advance(1000);
        fire("up");
        QCOMPARE(s.order(), QString("U B A T"));
        QCOMPARE(timers.pending.size(), 2);
        QCOMPARE(s.undoSteps(), 2);
        HeardChanges heard;
        timers.advance(1999);
        QVERIFY(numbersShown());
        timers.advance(1);
        QVERIFY(!numbersShown());
        QCOMPARE(timers.pending.size(), 1);
        timers.advance(1000);
        QVERIFY(!numbersShown());
        QVERIFY(timers.pending.isEmpty());
        // the numbers come and go outside the document and its history
        QCOMPARE(heard.count, 0);
        QCOMPARE(s.undoSteps(), 2);
        QVERIFY(!s.util.transaction || s.util.transaction->operationSet->operations.isEmpty());
        s.util.undo();
        QCOMPARE(s.order(), QString("U A B T"));
    }

    // The reset is a recorded change of the configuration, saved like any other, yet an edit
    // begun meanwhile goes on; a change of a setting outside the reset still ends it.
    void resetEndsNoEdit()
    {
        Stack s;
        const QString saved = dir.filePath("config.json");
        ConfigUtil::instance()->setListener([](com::vorlen::doc::NewDocumentElement *e, com::vorlen::doc::OperationType t) {
            com::vorlen::pinwell::doc::configChangeListener(nullptr, e, t);
        });
        int ended = 0;
        GU *probe = makeLoop(com::vorlen::pinwell::ui::crud::OnFinishEditNote::create([&ended](MainWindow *) { ++ended; }));
        probe->start();
        canvastest::view()->setShowZOrder(false);
        fire("up");
        QVERIFY(numbersShown());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(savedValue(saved, "showZOrder"), QJsonValue(true));
        ended = 0;

        timers.advance(zOrderNumbersMs);
        QVERIFY(!numbersShown());
        QCOMPARE(ended, 0);
        QVERIFY(!EditSurvivesConfigChanges::active());
        // the delayed calls' run sent the posted save
        QCOMPARE(savedValue(saved, "showZOrder"), QJsonValue(false));

        canvastest::view()->modifyPenWidth(7);
        QCOMPARE(ended, 1);

        probe->detachAll();
        deleteFlow(probe);
        ConfigUtil::instance()->setListener(nullptr);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_MAIN(TestZOrder)
#include "tst_zorder.moc"
