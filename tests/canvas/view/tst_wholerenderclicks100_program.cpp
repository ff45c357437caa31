// The program test of whole renders (wholerendertest.h) at one zoom: clicks, bandAndHover.
#include "wholerendertest.h"

class TestWholeRenderClicks100Program : public WholeRenderTest {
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
};

PW_XCB_TEST_MAIN(TestWholeRenderClicks100Program)
#include "tst_wholerenderclicks100_program.moc"
