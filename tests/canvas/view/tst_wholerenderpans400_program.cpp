// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel.
#include "wholerendertest.h"

class TestWholeRenderPans400Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void pansAt400()
    {
        zoom = 160;
        pans();
    }
    void farPansAndWheelAt400()
    {
        zoom = 160;
        farPansAndWheel();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans400Program)
#include "tst_wholerenderpans400_program.moc"
