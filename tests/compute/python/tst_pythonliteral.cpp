// A text carried into a generated script as a Python string literal: the real interpreter reads
// back exactly the text, whatever quotes, backslashes, line breaks or control characters it
// holds, and nothing in it runs.
#include "compute/python/pythonliteral.h"
#include "pythontest.h"

#include <QtTest>

using namespace pythontest;

class TestPythonLiteral : public QObject {
    Q_OBJECT

    QList<QPair<QString, QString>> rows;

private slots:
    void literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "(a+b)**2" << "'(a+b)**2'";
        QTest::newRow("empty") << "" << "''";
        QTest::newRow("quotes") << "limit(x, x, 1, '+') \"q\"" << "'limit(x, x, 1, \\'+\\') \"q\"'";
        QTest::newRow("backslash before a quote") << "\\'" << "'\\\\\\''";
        QTest::newRow("line breaks") << "a\r\nb\n" << "'a\\r\\nb\\n'";
        QTest::newRow("control characters") << QString("a") + QChar(0) + "\t" + QChar(0x1b) + QChar(0x7f)
                                            << "'a\\x00\\x09\\x1b\\x7f'";
        QTest::newRow("not ASCII") << "希腊 α" << "'希腊 α'";
        QTest::newRow("percent and braces stay") << "%1 {x}" << "'%1 {x}'";
    }
    void literal()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(pythonStringLiteral(text), literal);
        rows.append(qMakePair(QString(QTest::currentDataTag()), text));
    }

    // One script of all the literals above and of texts that would end a string literal and run
    // code if pasted in as they stand: Python prints back each text, and the marker is not made.
    void pythonReadsTheTextBack()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        const QString marker = area.folder() + "/ran";
        const QString opens = "open(" + pythonStringLiteral(marker) + ", 'w')";
        const QStringList attacks = {"A', " + opens + ", '", "A\", " + opens + ", \"", "x')\n" + opens + "\nprint('",
                                     "x\\"};
        for (const QString &attack : attacks)
            rows.append(qMakePair(attack, attack));
        // pasted between quotes as it stands, the first one runs
        QString out, err;
        QVERIFY(runScript("x = '" + attacks[0] + "'\n", &out, &err));
        QVERIFY2(QFile::exists(marker), qPrintable(err));
        QVERIFY(QFile::remove(marker));

        QString script = "import sys\n";
        for (const auto &row : rows)
            script += "sys.stdout.buffer.write(" + pythonStringLiteral(row.second)
                      + ".encode('utf-8').hex().encode() + b'\\n')\n";
        QVERIFY(runScript(script, &out, &err));
        QCOMPARE(err, QString());
        const QStringList lines = out.split('\n');
        QCOMPARE(lines.size(), rows.size() + 1);
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(lines[i] == QString::fromLatin1(rows[i].second.toUtf8().toHex()), qPrintable(rows[i].first));
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_MAIN(TestPythonLiteral)
#include "tst_pythonliteral.moc"
