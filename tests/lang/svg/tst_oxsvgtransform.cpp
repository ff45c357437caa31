// Transform texts: the calls a text reads as, whole-text failure, the start-up
// self test and clean failure on random and truncated input.
#include "lang/svg/oxsvgtransform.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace com::vorlen::lang::parser::svg;

namespace {

// "translate 0,5818.5|scale 3"
QString parsed(const QString &text)
{
    // The list and its calls belong to the caller, so the texts are copied out before
    // deleteParseResult. A text that fails as a whole must still give a list, an empty one,
    // because the loop dereferences it. It then reads as "", the expected value of the failure
    // rows.
    QList<QObject *> *list = OxSvgTransform::instance()->parse(text);
    QStringList parts;
    for (QObject *o : *list) {
        auto *call = static_cast<OxSvgCall *>(o);
        QStringList numbers;
        for (OxSvgParam *p : *call->params)
            numbers << QString::number(p->value);
        parts << call->name + ' ' + numbers.join(',');
    }
    deleteParseResult(list);
    return parts.join('|');
}

} // namespace

class TestOxSvgTransform : public QObject {
    Q_OBJECT
private slots:
    // An empty "expected" means that the whole text is refused. "scale(2) matrix(1 0 0 1 0 0)"
    // therefore yields "" and not "scale 2", although its first call is well formed.
    void calls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma and blank") << "translate(0, 5818.5)" << "translate 0,5818.5";
        QTest::newRow("comma") << "translate(0,5818.5)" << "translate 0,5818.5";
        QTest::newRow("no comma") << "translate(1 2)" << "translate 1,2";
        QTest::newRow("one parameter") << "scale(2)" << "scale 2";
        QTest::newRow("signs") << "translate(-1.5+.5)" << "translate -1.5,0.5";
        QTest::newRow("two calls") << "translate(1,2) scale(3)" << "translate 1,2|scale 3";
        QTest::newRow("two calls, nothing between") << "translate(1,2)scale(3)" << "translate 1,2|scale 3";
        QTest::newRow("blanks around every token") << " translate ( 1 , 2 ) " << "translate 1,2";
        QTest::newRow("comma between calls") << "translate(1,2),scale(3)" << "";
        QTest::newRow("no parameter") << "scale()" << "";
        QTest::newRow("other function") << "rotate(45)" << "";
        QTest::newRow("other function after a good one") << "scale(2) matrix(1 0 0 1 0 0)" << "";
        QTest::newRow("names are case-sensitive") << "Translate(1,2)" << "";
        QTest::newRow("double comma") << "translate(1,,2)" << "";
        QTest::newRow("exponent") << "scale(1e2)" << "";
        QTest::newRow("missing parenthesis") << "translate(1 2" << "";
        QTest::newRow("empty") << "" << "";
    }
    void calls()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(parsed(text), expected);
    }

    void selfTestLeavesTheLanguageWorking()
    {
        OxSvgTransform::selfTest();
        // Both calls have to return the same object after the self test, and a normal parse has to
        // work with it.
        QCOMPARE(OxSvgTransform::instance(), OxSvgTransform::instance());
        QCOMPARE(parsed("scale(4 5)"), QString("scale 4,5"));
    }

    void truncatedAndRandomTextFailCleanly()
    {
        // Three calls are joined by two bars. The loop below stops one character short of the full
        // text, so only real cuts are tried.
        const QString full = "translate(10.5, -20) scale(2 .5)translate(3)";
        QCOMPARE(parsed(full).count('|'), 2);
        for (int n = 0; n < full.size(); ++n) {
            // only cuts right after a closing parenthesis (or blanks after it) parse
            const QString prefix = full.left(n);
            // The cuts of 20 and 21 characters, "translate(10.5, -20)" without and with the blank
            // after it, must parse. The cut of 22 ends in "s" and must give nothing, not the first
            // call alone. The cut of 0 is the empty text, which also gives nothing.
            const bool closed = prefix.trimmed().endsWith(')');
            QCOMPARE(!parsed(prefix).isEmpty(), closed);
        }
        const QString alphabet = "translatescale(),0123456789.+- ";
        // The fixed seed makes each run try the same 3000 texts, so a failure can be repeated.
        // Lengths run from 0 to 29.
        QRandomGenerator random(19);
        for (int i = 0; i < 3000; ++i) {
            QString text;
            const int length = random.bounded(30);
            for (int k = 0; k < length; ++k)
                text += alphabet.at(random.bounded(alphabet.size()));
            QList<QObject *> *list = OxSvgTransform::instance()->parse(text);
            QVERIFY(list);
            // QVERIFY2 leaves the function when it fails, so the result is gathered first and
            // checked after the list is released. An empty list counts as well formed, since a
            // refused text has no calls.
            bool wellFormed = true;
            for (QObject *o : *list) {
                auto *call = static_cast<OxSvgCall *>(o);
                wellFormed = wellFormed && (call->name == "translate" || call->name == "scale") &&
                             !call->params->isEmpty();
            }
            deleteParseResult(list);
            QVERIFY2(wellFormed, qPrintable(text));
        }
    }
};

// The parser tests need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestOxSvgTransform)
#include "tst_oxsvgtransform.moc"
