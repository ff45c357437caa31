// The program test of whole renders (wholerendertest.h) at one zoom: dropsUndoAndRedo, dropsAlongBackAndAway.
#include "wholerendertest.h"

class TestWholeRenderDrops100Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void dropsUndoAndRedoAt100()
    {
        zoom = 100;
        dropsUndoAndRedo();
    }
    void dropsAlongBackAndAwayAt100()
    {
        zoom = 100;
        dropsAlongBackAndAway();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderDrops100Program)
#include "tst_wholerenderdrops100_program.moc"
