// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel, the
// first pan held right after opening, pans held with the pointer on a link.
#include "wholerenderheld.h"

class TestWholeRenderPans100Program : public WholeRenderHeldTest {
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
    void firstPanHeldAt100()
    {
        zoom = 100;
        firstPanHeld();
    }
    void panHeldOnLinkAt100()
    {
        zoom = 100;
        panHeldOnLink();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans100Program)
#include "tst_wholerenderpans100_program.moc"
