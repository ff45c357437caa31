// The program test of whole renders (wholerendertest.h) at one zoom: clicks, bandAndHover, a band
// held after it shrank.
// Each zoom is an executable of its own, so that one stays well within the time limits on a
// busy machine.
#include "wholerenderheld.h"

class TestWholeRenderClicks20Program : public WholeRenderHeldTest {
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
    void bandHeldAfterShrinkingAt20()
    {
        zoom = 30;
        bandHeldAfterShrinking();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderClicks20Program)
#include "tst_wholerenderclicks20_program.moc"
