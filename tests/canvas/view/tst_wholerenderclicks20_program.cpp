// The program test of whole renders (wholerendertest.h) at one zoom: clicks, bandAndHover.
// Each zoom is an executable of its own, so that one stays well within the time limits on a
// busy machine.
#include "wholerendertest.h"

class TestWholeRenderClicks20Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void clicksAt20()
    {
        zoom = 30;
        clicks();
    }
    void bandAndHoverAt20()
    {
        zoom = 30;
        bandAndHover();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderClicks20Program)
#include "tst_wholerenderclicks20_program.moc"
