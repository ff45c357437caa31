// The painting fuzz targets' inputs replayed through their checks in both test builds: the
// inputs they start from and those that once made them fail (overflows of text and document
// numbers, pictures beyond any bound). A fault shows as a sanitizer report.
#include <QTemporaryDir>

#include "../../../fuzz/markupcheck.h"
#include "../../../fuzz/paintcheck.h"
#include "../../../fuzz/svgcheck.h"
#include "support/fuzzreplay.h"

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void markup_data() { fuzzreplay::addInputs({"corpus/markup", "crashes/markup"}); }
    void markup()
    {
        QFETCH(QString, file);
        markupcheck::check(fuzzreplay::contents(file));
    }

    void svg_data() { fuzzreplay::addInputs({"corpus/svg", "crashes/svg"}); }
    void svg()
    {
        QFETCH(QString, file);
        const QString fault = svgcheck::check(fuzzreplay::contents(file));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Saved documents: they must load.
    void documents_data() { fuzzreplay::addInputs({"corpus/draft", "crashes/paint"}); }
    void documents()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool loaded = false;
        const QString fault = paintcheck::check(fuzzreplay::contents(file), dir.path(), &loaded);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(loaded);
    }
};

QTEST_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
