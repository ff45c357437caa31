// The LaTeX fuzz target's inputs replayed through its check in both test builds. A fault shows
// as a sanitizer report.
#include "../../../fuzz/latexcheck.h"
#include "support/fuzzreplay.h"

class TestLaTeXCorpus : public QObject {
    Q_OBJECT
private slots:
    void replay_data() { fuzzreplay::addInputs({"corpus/latex"}); }
    void replay()
    {
        QFETCH(QString, file);
        latexcheck::check(fuzzreplay::contents(file));
    }
};

QTEST_MAIN(TestLaTeXCorpus)
#include "tst_latexcorpus.moc"
