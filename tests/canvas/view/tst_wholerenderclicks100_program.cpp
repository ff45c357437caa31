// The program test of whole renders (wholerendertest.h) at one zoom: clicks, bandAndHover, a band
// held after it shrank.
#include "wholerenderheld.h"

class TestWholeRenderClicks100Program : public WholeRenderHeldTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void clicksAt100()
    {
        zoom = 100;
        clicks();
    }
    void bandAndHoverAt100()
    {
        zoom = 100;
        bandAndHover();
    }
    void bandHeldAfterShrinkingAt100()
    {
        zoom = 100;
        bandHeldAfterShrinking();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderClicks100Program)
#include "tst_wholerenderclicks100_program.moc"
