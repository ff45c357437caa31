// Path data: the actions a text reads as, whole-text matching, and clean
// failure on random and truncated input.
#include "lang/svg/oxsvgpathd.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace com::vorlen::lang::parser::svg;

namespace {

// "M 10,20|L 30,40|Z": one entry per action, its numbers after the letter.
QString describe(QList<QObject *> *list)
{
    // The list must hold only OxSvgAction objects, since the cast below is unchecked.
    QStringList parts;
    for (QObject *o : *list) {
        auto *a = static_cast<OxSvgAction *>(o);
        QStringList numbers;
        for (double v : *a->params)
            numbers << QString::number(v);
        // An action without numbers is its letter alone, so Z gives "Z" with no blank after it.
        parts << (numbers.isEmpty() ? a->command : a->command + ' ' + numbers.join(','));
    }
    return parts.join('|');
}

QString parsed(const QString &text)
{
    QList<QObject *> *list = OxSvgPathD::instance()->parse(text);
    // The text is built before the list is freed, because describe reads the action objects
    // themselves.
    const QString d = describe(list);
    deleteParseResult(list);
    return d;
}

const QString allLetters = QStringLiteral("CcSsQqTtAaMmLlIiHhVvZz");

} // namespace

// Compares parse results as short texts for fixed input, then checks cut and random input for an
// all-or-nothing result. Every list that parse returns is handed to deleteParseResult.
class TestOxSvgPathD : public QObject {
    Q_OBJECT
private slots:
    void actions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three commands") << "M10 20L30 40Z" << "M 10,20|L 30,40|Z";
        // A number may start with a sign or a point, and the next sign ends it: -.5 and +3.
        QTest::newRow("signs and bare fractions") << "M-.5+3" << "M -0.5,3";
        QTest::newRow("a sign ends a number") << "M10-20" << "M 10,-20";
        QTest::newRow("too few numbers") << "M10" << "M 10";
        // The parser does not check how many numbers a command takes; its users must cope with too
        // few or too many.
        QTest::newRow("any count of numbers") << "M 10 20 30 40" << "M 10,20,30,40";
        QTest::newRow("blanks around") << "  \t M 1 2 \n " << "M 1,2";
        QTest::newRow("letters no command uses") << "m5 5 i 1" << "m 5,5|i 1";
        QTest::newRow("fractions") << "Q1.25 2.5 0.75 .5" << "Q 1.25,2.5,0.75,0.5";
        QTest::newRow("every letter") << "C c S s Q q T t A a M m L l I i H h V v Z z"
                                      << "C|c|S|s|Q|q|T|t|A|a|M|m|L|l|I|i|H|h|V|v|Z|z";
        QTest::newRow("comment skipped") << "M1 2 /* gap */ L3 4 // end" << "M 1,2|L 3,4";
        // whole-text failures give an empty list, never a partial one
        QTest::newRow("comma") << "M10,20" << "";
        QTest::newRow("exponent") << "M1e5 0" << "";
        // Digits must follow a point, although none are needed before it.
        QTest::newRow("trailing point") << "M12. 3" << "";
        QTest::newRow("unknown letter") << "X 1 2" << "";
        QTest::newRow("number first") << "10 20" << "";
        QTest::newRow("bad tail after good actions") << "M1 2 L3 4 X" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << " \t\r\n " << "";
    }
    void actions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(parsed(text), expected);
    }

    void oneInstance() { QCOMPARE(OxSvgPathD::instance(), OxSvgPathD::instance()); }

    void missingNumberReadsAsZero()
    {
        OxSvgAction a;
        a.params->append(10);
        QCOMPARE(a.param(0), 10.0);
        QCOMPARE(a.param(1), 0.0);
        // An index outside the list, below or above, reads as 0 instead of failing.
        QCOMPARE(a.param(-1), 0.0);
    }

    void truncatedTextNeverGivesPartialResult()
    {
        const QString full = "M10.5 -20 L30 40 Q1 2 3 4 T5 6 h-7.25 V.5 z";
        // Seven actions, hence six bars between them.
        QCOMPARE(parsed(full).count('|'), 6);
        for (int n = 0; n <= full.size(); ++n) {
            const QString prefix = full.left(n);
            QList<QObject *> *list = OxSvgPathD::instance()->parse(prefix);
            QVERIFY(list);
            const int count = list->size();
            deleteParseResult(list);
            // As number counts are not checked, a cut after a letter or a digit still reads, with
            // one action for each letter so far.
            int letters = 0;
            for (QChar c : prefix)
                letters += allLetters.contains(c);
            // a cut after a point or a sign leaves no number there: nothing at all
            const QString cut = prefix.trimmed();
            // For example "M10.5 -" gives no action, while "M10.5" gives one.
            const bool dangling = cut.endsWith('.') || cut.endsWith('-') || cut.endsWith('+');
            QVERIFY2(count == (dangling ? 0 : letters), qPrintable(prefix));
        }
    }

    void randomTextFailsCleanly()
    {
        const QString alphabet = allLetters + "Xe0123456789.+-, \t";
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(19);
        for (int i = 0; i < 3000; ++i) {
            QString text;
            const int length = random.bounded(40);
            for (int k = 0; k < length; ++k)
                text += alphabet.at(random.bounded(alphabet.size()));
            QList<QObject *> *list = OxSvgPathD::instance()->parse(text);
            QVERIFY(list);
            bool known = true;
            for (QObject *o : *list)
                known = known && allLetters.contains(static_cast<OxSvgAction *>(o)->command);
            // Both findings are kept in variables and the list is freed before the checks, because
            // a failing QVERIFY returns at once and would leak it.
            const bool read = !list->isEmpty();
            deleteParseResult(list);
            QVERIFY(known);
            // The alphabet has no slash, so no comment can form and hide one of these characters;
            // a text that holds one must be refused whole.
            if (read)
                QVERIFY2(!text.contains(',') && !text.contains('e') && !text.contains('X'), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestOxSvgPathD)
#include "tst_oxsvgpathd.moc"
