// How a menu entry runs: the wrapped function announces the action (OnStartAction, with its name)
// exactly once and before its own work, and the connection of the entry's signal calls it once per
// trigger and ends with the entry.
#include "shell/events/menuevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/menuactions.h"

#include <QAction>
#include <QtTest>

using namespace com::vorlen::pinwell::ui::framework;
using com::vorlen::utils::GU;

class TestMenuActions : public QObject {
    Q_OBJECT
    QStringList log;
    GU *listener = nullptr;

private slots:
    void initTestCase()
    {
        listener = com::vorlen::utils::makeLoop(OnStartAction::create([this](QString name) { log << "start:" + name; }));
        listener->start();
    }
    void cleanupTestCase() { com::vorlen::utils::deleteFlow(listener); }
    void init() { log.clear(); }

    void announcesBeforeItsWork_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("name");
        QTest::newRow("wrapAction") << false << "";
        QTest::newRow("wrapNamedAction") << true << "BisectionNote";
    }
    void announcesBeforeItsWork()
    {
        QFETCH(bool, named);
        QFETCH(QString, name);
        auto work = [this] { log << "work"; };
        const std::function<void()> fn = named ? wrapNamedAction(name, work) : wrapAction(work);
        QVERIFY(log.isEmpty());
        fn();
        QCOMPARE(log, QStringList({"start:" + name, "work"}));
    }

    void connectedToTheEntry()
    {
        auto *action = new QAction("entry");
        const QMetaObject::Connection c = connectAction(action, &QAction::triggered, wrapAction([this] { log << "work"; }));
        QVERIFY(bool(c));
        action->trigger();
        QCOMPARE(log, QStringList({"start:", "work"}));
        // the signal's argument is ignored: a checkable entry runs the same way
        action->setCheckable(true);
        action->trigger();
        QCOMPARE(log.size(), 4);
        QVERIFY(action->shortcut().isEmpty());
        delete action;
        QVERIFY(!QObject::disconnect(c));
    }
};

QTEST_MAIN(TestMenuActions)
#include "tst_menuactions.moc"
