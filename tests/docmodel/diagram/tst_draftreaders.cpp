// The streaming document reader against the QJsonDocument one it replaced: over the saved test
// documents, the fuzz corpus, the kept crash inputs, a generated document and a few thousand
// damaged files, both give the same document (compared as its saved JSON, to the byte) or the
// same refusal (with or without the version notice).
#include <QtTest>

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <random>

#include "../../../bench/draftgen.h"
#include "../../../fuzz/draftcheck.h"

using com::vorlen::pinwell::doc::SingleDocUtil;
using draftcheck::compareReaders;

namespace {

QList<QByteArray> filesIn(const QString &folder)
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(PINWELL_SOURCE_DIR "/fuzz/") + folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.append(f.readAll());
    }
    return out;
}

// One random damage: a byte changed, taken out or put in, a piece repeated, a number's digit
// changed, a line dropped, or the text cut short.
QByteArray damaged(QByteArray b, std::mt19937 &random)
{
    static const QList<QByteArray> pieces = {
        "0", "7", "-", ".", "e", "\"", "\\", "{", "}", "[", "]", ",", ":", " ", "\t", "\n", "\x01",
        QByteArray(1, '\0'), "\xff", "\xc3", "u", "null", "true", ".5", "1.", "-0", "1e400", "2e-324", "\\u0041",
        "\\ud800", "\\x", "\xef\xbb\xbf", "\"oid\": 7,", "[]", "{}", "\"ref-Note\"", "\"Note\"", "\"NoteRef\""};
    const auto pick = [&random](int n) { return n > 0 ? int(random() % uint(n)) : 0; };
    const int edits = 1 + pick(3);
    for (int e = 0; e < edits && !b.isEmpty(); ++e) {
        const int at = pick(b.size());
        switch (pick(7)) {
        case 0: b[at] = pieces[pick(pieces.size())].at(0); break;
        case 1: b.remove(at, 1 + pick(6)); break;
        case 2: b.insert(at, pieces[pick(pieces.size())]); break;
        case 3: b.insert(at, b.mid(pick(b.size()), pick(80))); break;
        case 4: {
            // a digit of a number changed: ids that clash or point elsewhere
            for (int i = at; i < b.size(); ++i) {
                if (b[i] >= '0' && b[i] <= '9') {
                    b[i] = char('0' + pick(10));
                    break;
                }
            }
            break;
        }
        case 5: {
            const int start = b.lastIndexOf('\n', at);
            const int end = b.indexOf('\n', at);
            if (start >= 0 && end > start)
                b.remove(start, end - start);
            break;
        }
        default: b.truncate(at); break;
        }
    }
    return b;
}

} // namespace

class TestDraftReaders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mustLoad");
        int i = 0;
        for (const QByteArray &b : filesIn(QStringLiteral("corpus/draft")))
            QTest::newRow(qPrintable(QStringLiteral("corpus %1").arg(i++))) << b << true;
        i = 0;
        for (const QByteArray &b : filesIn(QStringLiteral("crashes/draft")))
            QTest::newRow(qPrintable(QStringLiteral("crash %1").arg(i++))) << b << false;
        // a generated document: every class, groups and their members, containers, annotations
        draftgen::generate({300, 30, 300, 20});
        const QString generated = m_dir.filePath(QStringLiteral("generated.draft"));
        QVERIFY(SingleDocUtil::instance()->save(generated));
        QFile f(generated);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray doc = f.readAll();
        QTest::newRow("generated") << doc << true;
        // spellings that only Qt's lenient parser takes, inside a document that loads
        QByteArray lenient = doc;
        lenient.replace("\"majorVersion\": 1,", "\"majorVersion\": 1.,");
        QTest::newRow("lenient number") << lenient << true;
        lenient = doc;
        lenient.replace("with some words", "with\tsome\\qwords");
        QTest::newRow("control character and unknown escape") << lenient << true;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf") + doc << true;
        QByteArray other = doc;
        other.replace("\"minorVersion\": 0", "\"minorVersion\": 1");
        QTest::newRow("another version") << other << false;
        QTest::newRow("top-level array") << "[" + doc + "]" << false;
        QTest::newRow("garbage after") << doc + "x" << false;
        QTest::newRow("empty") << QByteArray() << false;
        other = doc;
        other.replace("\"type\": \"SingleDoc\"", "\"type\": \"Note\"");
        QTest::newRow("root of another class") << other << false;
        other = doc;
        other.insert(1, "\"noteList\": [],");
        QTest::newRow("a list given twice") << other << true;
    }
    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mustLoad);
        QVERIFY(m_dir.isValid());
        bool loaded = false;
        const QString d = compareReaders(bytes, m_dir.path(), &loaded);
        QVERIFY2(d.isEmpty(), qPrintable(d));
        if (mustLoad)
            QVERIFY(loaded);
    }

    void damagedFiles()
    {
        QVERIFY(m_dir.isValid());
        QList<QByteArray> seeds = filesIn(QStringLiteral("corpus/draft"));
        draftgen::generate({12, 3, 12, 3});
        const QString small = m_dir.filePath(QStringLiteral("small.draft"));
        QVERIFY(SingleDocUtil::instance()->save(small));
        QFile f(small);
        QVERIFY(f.open(QIODevice::ReadOnly));
        seeds.append(f.readAll());
        // the small ones more often: they are read faster and their damage reaches the tree more
        std::sort(seeds.begin(), seeds.end(), [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
        std::mt19937 random(60);
        int loads = 0;
        const int count = 2500;
        for (int n = 0; n < count; ++n) {
            const QByteArray &seed = seeds[n % 4 == 3 ? int(random() % uint(seeds.size())) : int(random() % 2)];
            const QByteArray bytes = damaged(seed, random);
            bool loaded = false;
            const QString d = compareReaders(bytes, m_dir.path(), &loaded);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("damaged file %1: %2").arg(n).arg(d)));
            loads += loaded ? 1 : 0;
        }
        // both outcomes must be well represented, or the comparison proves little
        QVERIFY2(loads > count / 10 && loads < count * 9 / 10, qPrintable(QString::number(loads)));
    }
};

QTEST_GUILESS_MAIN(TestDraftReaders)
#include "tst_draftreaders.moc"
