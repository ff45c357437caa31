// The program test of whole renders (wholerendertest.h): pans, farPansAndWheel.
#include "wholerendertest.h"

// Puts two inherited panning scenarios through three zooms, one zoom and one scenario to a slot.
class TestWholeRenderPansProgram : public WholeRenderTest {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first init(); if it fails, no test slot runs.
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void pansAt20()
    {
        zoom = 30;
        pans();
    }
    void pansAt100()
    {
        zoom = 100;
        pans();
    }
    void pansAt400()
    {
        zoom = 160;
        pans();
    }
    void farPansAndWheelAt20()
    {
        zoom = 30;
        farPansAndWheel();
    }
    void farPansAndWheelAt100()
    {
        zoom = 100;
        farPansAndWheel();
    }
    void farPansAndWheelAt400()
    {
        // One object runs all the slots, so without this the zoom of the slot before would stay.
        zoom = 160;
        farPansAndWheel();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPansProgram)
#include "tst_wholerenderpans_program.moc"
