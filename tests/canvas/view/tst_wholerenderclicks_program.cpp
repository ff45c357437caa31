// The program test of whole renders (wholerendertest.h): clicks, bandAndHover.
#include "wholerendertest.h"

// Runs two inherited scenarios at three zooms each. A slot only stores the zoom in a field it
// shares with the scenario and then calls it, so the assignment has to come first.
class TestWholeRenderClicksProgram : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void clicksAt20()
    {
        // The zoom is logarithmic, the scale being 10^((zoom - 100) / 100): 30 gives 10^-0.7,
        // about 0.2, the 20 % in the slot's name.
        zoom = 30;
        clicks();
    }
    void clicksAt100()
    {
        zoom = 100;
        clicks();
    }
    void clicksAt400()
    {
        zoom = 160;
        clicks();
    }
    void bandAndHoverAt20()
    {
        zoom = 30;
        bandAndHover();
    }
    void bandAndHoverAt100()
    {
        zoom = 100;
        bandAndHover();
    }
    void bandAndHoverAt400()
    {
        zoom = 160;
        bandAndHover();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderClicksProgram)
#include "tst_wholerenderclicks_program.moc"
