// The document text written straight from the elements against QJsonDocument::toJson(Indented)
// of the element JSON, each from a fresh context: the same bytes (ids, key order, numbers,
// escapes, non-ASCII text, empty lists and objects), over the test documents, the fuzz corpus
// and a document holding the awkward values.
#include <QtTest>

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "../../../bench/draftgen.h"

using com::vorlen::serialize::SerializeContext;
using namespace com::vorlen::pinwell::doc;

namespace {

const QVector<QPair<QString, int>> kVersions{{QStringLiteral("majorVersion"), 1}, {QStringLiteral("minorVersion"), 0}};

QByteArray treeText(SingleDoc *root)
{
    SerializeContext context;
    QJsonObject o = SingleDocUtil::instance()->elementToJson(root, &context).toObject();
    for (const auto &v : kVersions)
        o.insert(v.first, v.second);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray directText(SingleDoc *root)
{
    SerializeContext context;
    QByteArray out;
    if (!SingleDocUtil::instance()->elementToIndentedText(root, &context, &out, kVersions))
        return QByteArray("refused");
    return out;
}

// Where two texts first differ, with a little of each.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QStringLiteral("at byte %1 of %2/%3:\n%4\n---\n%5")
        .arg(i)
        .arg(a.size())
        .arg(b.size())
        .arg(QString::fromUtf8(a.mid(std::max(0, i - 80), 160)), QString::fromUtf8(b.mid(std::max(0, i - 80), 160)));
}

} // namespace

class TestDraftWriter : public QObject {
    Q_OBJECT

private slots:
    void sameBytes_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(QStringLiteral(PINWELL_SOURCE_DIR "/fuzz/corpus/draft"));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
        QTest::newRow("generated") << QString();
    }
    void sameBytes()
    {
        QFETCH(QString, file);
        SingleDocUtil *util = SingleDocUtil::instance();
        if (file.isEmpty())
            draftgen::generate({200, 20, 200, 10});
        else
            QVERIFY(util->load(file));
        SingleDoc *root = SingleDocUtil::currentDocument();
        const QByteArray tree = treeText(root);
        const QByteArray direct = directText(root);
        QVERIFY2(direct == tree, qPrintable(firstDifference(direct, tree)));
    }

    void awkwardValues()
    {
        draftgen::generate({20, 3, 20, 2});
        SingleDoc *root = SingleDocUtil::currentDocument();
        const auto notes = root->noteList()->list();
        const QString texts[] = {
            QString(),
            QStringLiteral("quote \" backslash \\ slash / tab\t newline\n return\r feed\f back\b"),
            QString::fromUtf16(u"\x01\x1f\x7f\x80\u00e9\u4e2d\U0001F600 and half pairs \xd800 x \xdc00 \xdbff"),
            QString(QChar(0)) + QStringLiteral("after zero"),
            QString::fromUtf8("笔记：一段普通的文字"),
        };
        for (int i = 0; i < notes.size(); ++i)
            notes[i]->setText(texts[i % 5]);
        const double ratios[] = {0,    -0.0, 0.5, 1.0 / 3, 1e20,   1e-5,   123456.789, 9007199254740992.0, 9007199254740994.0,
                                 1e300, 1.5e16, -3.25, 1e21, 4.9e-324, std::nan(""), std::numeric_limits<double>::infinity()};
        int k = 0;
        for (LinkRef *line : root->linkRefList()->list()) {
            for (Annotation *a : line->annotationList()->list())
                a->setAnnotationRatio(ratios[k++ % 16]);
        }
        QVERIFY(k > 0);
        // empty lists of every kind, and a null reference
        root->setEditingNoteRef(nullptr);
        const QByteArray tree = treeText(root);
        const QByteArray direct = directText(root);
        QVERIFY2(direct == tree, qPrintable(firstDifference(direct, tree)));
    }

    // The text written a slice at a time, however small the slices, is the same text.
    void slicesMakeTheSameText_data()
    {
        QTest::addColumn<int>("budget");
        QTest::newRow("an element a slice") << 0;
        QTest::newRow("all at once") << 100000;
    }
    void slicesMakeTheSameText()
    {
        QFETCH(int, budget);
        draftgen::generate({60, 6, 60, 4});
        SingleDoc *root = SingleDocUtil::currentDocument();
        SerializeContext context;
        com::vorlen::doc::IndentedTextSlices slices(SingleDocUtil::instance(), root, &context, kVersions);
        int steps = 0;
        com::vorlen::doc::IndentedTextSlices::Progress p;
        while ((p = slices.step(budget)) == com::vorlen::doc::IndentedTextSlices::More)
            ++steps;
        QCOMPARE(p, com::vorlen::doc::IndentedTextSlices::Done);
        QVERIFY(budget > 0 ? steps == 0 : steps > 100);
        const QByteArray sliced = slices.takeText();
        const QByteArray whole = directText(root);
        QVERIFY2(sliced == whole, qPrintable(firstDifference(sliced, whole)));
        QCOMPARE(whole, treeText(root));
    }

    // The first save of a loaded document gives every property its id, beside the ids of the
    // elements the file gave (more of them than a fresh context holds at once): a text written a
    // slice at a time is the text a save at once writes for the same file.
    void loadedDocumentInSlices()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("doc.draft");
        SingleDocUtil *util = SingleDocUtil::instance();
        draftgen::generate({3000, 30, 3000, 30});
        QVERIFY(util->save(path));

        QVERIFY(util->load(path));
        com::vorlen::doc::IndentedTextSlices slices(util, SingleDocUtil::currentDocument(), util->context, kVersions);
        com::vorlen::doc::IndentedTextSlices::Progress p;
        while ((p = slices.step(0)) == com::vorlen::doc::IndentedTextSlices::More) {
        }
        QCOMPARE(p, com::vorlen::doc::IndentedTextSlices::Done);
        const QByteArray sliced = slices.takeText();

        QVERIFY(util->load(path));
        QByteArray whole;
        QVERIFY(util->elementToIndentedText(SingleDocUtil::currentDocument(), util->context, &whole, kVersions));
        QVERIFY2(sliced == whole, qPrintable(firstDifference(sliced, whole)));
    }

    // A saved file: the same bytes as before, and it loads again.
    void savesTheSameFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        draftgen::generate({50, 5, 50, 5});
        SingleDocUtil *util = SingleDocUtil::instance();
        const QString path = dir.filePath("doc.draft");
        QVERIFY(util->save(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        QJsonObject o = util->singleDocToJson(SingleDocUtil::currentDocument()).toObject();
        for (const auto &v : kVersions)
            o.insert(v.first, v.second);
        QCOMPARE(saved, QJsonDocument(o).toJson(QJsonDocument::Indented));
        QVERIFY(util->load(path));
    }
};

QTEST_GUILESS_MAIN(TestDraftWriter)
#include "tst_draftwriter.moc"
