// The program test of whole renders (wholerendertest.h) at one zoom: clicks, bandAndHover, a band
// held after it shrank.
#include "wholerenderheld.h"

class TestWholeRenderClicks400Program : public WholeRenderHeldTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void clicksAt400()
    {
        zoom = 160;
        clicks();
    }
    void bandAndHoverAt400()
    {
        zoom = 160;
        bandAndHover();
    }
    void bandHeldAfterShrinkingAt400()
    {
        zoom = 160;
        bandHeldAfterShrinking();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderClicks400Program)
#include "tst_wholerenderclicks400_program.moc"
