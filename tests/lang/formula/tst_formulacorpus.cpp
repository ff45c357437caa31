// The formula fuzz target's inputs replayed through its check in both test builds: the inputs
// it starts from and those that once made it fail (a chain of powers whose parse took time
// that grew with the square of its length). A fault shows as a sanitizer report.
#include "../../../fuzz/formulacheck.h"
#include "support/fuzzreplay.h"

class TestFormulaCorpus : public QObject {
    Q_OBJECT
private slots:
    void replay_data() { fuzzreplay::addInputs({"corpus/formula", "crashes/formula"}); }
    void replay()
    {
        QFETCH(QString, file);
        formulacheck::check(fuzzreplay::contents(file));
    }
};

QTEST_GUILESS_MAIN(TestFormulaCorpus)
#include "tst_formulacorpus.moc"
