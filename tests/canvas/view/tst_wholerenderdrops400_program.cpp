// The program test of whole renders (wholerendertest.h) at one zoom: dropsUndoAndRedo, dropsAlongBackAndAway.
#include "wholerendertest.h"

class TestWholeRenderDrops400Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void dropsUndoAndRedoAt400()
    {
        zoom = 160;
        dropsUndoAndRedo();
    }
    void dropsAlongBackAndAwayAt400()
    {
        zoom = 160;
        dropsAlongBackAndAway();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderDrops400Program)
#include "tst_wholerenderdrops400_program.moc"
