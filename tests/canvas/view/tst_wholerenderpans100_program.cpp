// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel.
#include "wholerendertest.h"

class TestWholeRenderPans100Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void pansAt100()
    {
        zoom = 100;
        pans();
    }
    void farPansAndWheelAt100()
    {
        zoom = 100;
        farPansAndWheel();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans100Program)
#include "tst_wholerenderpans100_program.moc"
