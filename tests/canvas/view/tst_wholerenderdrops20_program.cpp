// The program test of whole renders (wholerendertest.h) at one zoom: dropsUndoAndRedo, dropsAlongBackAndAway.
#include "wholerendertest.h"

class TestWholeRenderDrops20Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void dropsUndoAndRedoAt20()
    {
        zoom = 30;
        dropsUndoAndRedo();
    }
    void dropsAlongBackAndAwayAt20()
    {
        zoom = 30;
        dropsAlongBackAndAway();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderDrops20Program)
#include "tst_wholerenderdrops20_program.moc"
