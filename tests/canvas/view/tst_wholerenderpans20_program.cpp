// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel.
#include "wholerendertest.h"

class TestWholeRenderPans20Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void pansAt20()
    {
        zoom = 30;
        pans();
    }
    void farPansAndWheelAt20()
    {
        zoom = 30;
        farPansAndWheel();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans20Program)
#include "tst_wholerenderpans20_program.moc"
