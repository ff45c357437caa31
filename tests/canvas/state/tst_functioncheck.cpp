// The function guard: the in-function flag (a flag, not a counter) and the interaction modes
// with the four conditions it registers itself. Each row is a script of calls on modes that were
// never set, each call with the answer it must give.
#include "canvas/state/functioncheck.h"

#include <QtTest>

using com::vorlen::pinwell::ui::framework::FunctionCheck;
using com::vorlen::pinwell::ui::framework::functionCheck;

class TestFunctionCheck : public QObject {
    Q_OBJECT

    // Runs "set ID 0|1 = ANSWER", "state ID = ANSWER", "begin", "end" and "in = ANSWER" calls;
    // empty when every answer was the expected one, else the first call that answered otherwise.
    static QString run(const QString &script)
    {
        for (const QString &call : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList words = call.simplified().split(' ');
            const bool expected = words.last() == "1";
            bool answer = expected;
            if (words[0] == "set")
                answer = FunctionCheck::setState(words[1].toInt(), words[2] == "1");
            else if (words[0] == "state")
                answer = FunctionCheck::state(words[1].toInt());
            else if (words[0] == "begin")
                FunctionCheck::beginFunction();
            else if (words[0] == "end")
                FunctionCheck::endFunction();
            else if (words[0] == "in")
                answer = FunctionCheck::inFunction();
            else
                return "unknown call: " + call;
            if (answer != expected)
                return call.simplified() + " answered " + QString::number(answer);
        }
        return QString();
    }

private slots:
    void init()
    {
        functionCheck()->modeStates.clear();
        functionCheck()->inFunctionFlag = false;
    }

    void answers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("a mode never set is off; on, then off again")
            << "state 3 = 0; set 3 1 = 1; state 3 = 1; set 3 0 = 0; state 3 = 0";
        QTest::newRow("the hover modes have no condition") << "set 3 1 = 1; set 4 1 = 1; set 5 1 = 1";
        QTest::newRow("off answers false, with a condition too")
            << "set 6 0 = 0; set 7 0 = 0; set 8 0 = 0; set 9 0 = 0; set 4 0 = 0; state 7 = 0";
        QTest::newRow("7 then 6: false, 6 stored on") << "set 7 1 = 1; set 6 1 = 0; state 6 = 1; set 8 1 = 0";
        QTest::newRow("9 while 3 is off, not while it is on")
            << "set 9 1 = 1; set 6 1 = 0; set 8 1 = 0; set 3 1 = 1; set 9 1 = 0; state 9 = 1";
        QTest::newRow("6 and 8 alone") << "set 6 1 = 1; set 8 1 = 1; set 3 1 = 1; set 6 1 = 1";
        QTest::newRow("a flag, not a counter")
            << "in = 0; begin; begin; in = 1; end; in = 0; end; in = 0; begin; in = 1";
    }
    void answers()
    {
        QFETCH(QString, script);
        QCOMPARE(run(script), QString());
    }

    // A registered condition replaces the one the guard made.
    void registerReplaces()
    {
        FunctionCheck *check = functionCheck();
        const auto saved = check->modeConditions.value(7);
        check->registerCondition(7, [] { return false; });
        QVERIFY(!FunctionCheck::setState(7, true));
        QVERIFY(FunctionCheck::state(7));
        check->registerCondition(7, saved);
        QVERIFY(FunctionCheck::setState(7, true));
    }
};

QTEST_APPLESS_MAIN(TestFunctionCheck)
#include "tst_functioncheck.moc"
