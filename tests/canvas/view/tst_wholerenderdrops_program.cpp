// The program test of whole renders (wholerendertest.h): dropsUndoAndRedo, dropsAlongBackAndAway.
#include "wholerendertest.h"

// Takes two inherited drop scenarios through the scales of 20 %, 100 % and 400 %, with a run of
// its own started and ended around each test slot.
class TestWholeRenderDropsProgram : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    // Qt Test calls this before each test slot, so the coming test's zoom is not yet set when
    // startRun() runs.
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void dropsUndoAndRedoAt20()
    {
        zoom = 30;
        dropsUndoAndRedo();
    }
    void dropsUndoAndRedoAt100()
    {
        zoom = 100;
        dropsUndoAndRedo();
    }
    void dropsUndoAndRedoAt400()
    {
        // 160 gives the scale 10^0.6, about 3.98, hence the 400 in the name.
        zoom = 160;
        dropsUndoAndRedo();
    }
    void dropsAlongBackAndAwayAt20()
    {
        zoom = 30;
        dropsAlongBackAndAway();
    }
    void dropsAlongBackAndAwayAt100()
    {
        zoom = 100;
        dropsAlongBackAndAway();
    }
    void dropsAlongBackAndAwayAt400()
    {
        zoom = 160;
        dropsAlongBackAndAway();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderDropsProgram)
#include "tst_wholerenderdrops_program.moc"
