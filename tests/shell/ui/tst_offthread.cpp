#include "shell/ui/offthread.h"

#include <QApplication>
#include <QAtomicInt>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A piece of work that counts the copies made of it: what a piece captures (a replaced
// document's ids, megabytes) must reach the other thread without being copied on the way.
struct Counted {
    std::shared_ptr<QAtomicInt> copies;
    std::shared_ptr<QAtomicInt> runs;
    std::shared_ptr<QThread *> ranOn;
    Counted(std::shared_ptr<QAtomicInt> c, std::shared_ptr<QAtomicInt> r, std::shared_ptr<QThread *> t)
        : copies(std::move(c)), runs(std::move(r)), ranOn(std::move(t))
    {
    }
    Counted(const Counted &other) : copies(other.copies), runs(other.runs), ranOn(other.ranOn) { copies->ref(); }
    Counted(Counted &&) = default;
    void operator()() const
    {
        runs->ref();
        *ranOn = QThread::currentThread();
    }
};

// A held table whose contents note the thread they are freed on.
struct Contents {
    QThread **freedOn;
    ~Contents() { *freedOn = QThread::currentThread(); }
};
struct Table {
    std::shared_ptr<Contents> contents;
    void swap(Table &other) { contents.swap(other.contents); }
};

} // namespace

class TestOffThread : public QObject {
    Q_OBJECT

private slots:
    void pieceRunsOnceElsewhereUncopied_data()
    {
        QTest::addColumn<int>("delay");
        QTest::newRow("at once") << 0;
        QTest::newRow("after a delay") << 50;
    }

    void pieceRunsOnceElsewhereUncopied()
    {
        QFETCH(int, delay);
        auto copies = std::make_shared<QAtomicInt>(0);
        auto runs = std::make_shared<QAtomicInt>(0);
        auto ranOn = std::make_shared<QThread *>(nullptr);
        runOffWindowThread(Counted(copies, runs, ranOn), delay);
        waitForOffWindowThreadWork();
        QCOMPARE(runs->loadRelaxed(), 1);
        QVERIFY(*ranOn && *ranOn != QThread::currentThread());
        QCOMPARE(copies->loadRelaxed(), 0);
    }

    // What a cache held is gone from it at once and freed on the other thread.
    void heldIsEmptiedHereAndFreedElsewhere()
    {
        QThread *freedOn = nullptr;
        Table held{std::shared_ptr<Contents>(new Contents{&freedOn})};
        freeOffWindowThread(held, 50);
        QVERIFY(!held.contents);
        QVERIFY(!freedOn);
        waitForOffWindowThreadWork();
        QVERIFY(freedOn && freedOn != QThread::currentThread());
    }

    // Pieces run one at a time in the order handed over, whatever their delays.
    void piecesKeepTheirOrder()
    {
        QMutex lock;
        QList<int> order;
        const int delays[] = {80, 0, 30, 0, 10};
        for (int i = 0; i < 5; ++i) {
            runOffWindowThread(
                [&lock, &order, i] {
                    QMutexLocker hold(&lock);
                    order.append(i);
                },
                delays[i]);
        }
        const auto ran = [&] {
            QMutexLocker hold(&lock);
            return order.size();
        };
        // the window's turns hand them over
        QTRY_COMPARE_WITH_TIMEOUT(ran(), 5, 10000);
        waitForOffWindowThreadWork();
        QCOMPARE(order, QList<int>({0, 1, 2, 3, 4}));
    }
};

QTEST_MAIN(TestOffThread)
#include "tst_offthread.moc"
