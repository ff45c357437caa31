// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel, the
// first pan held right after opening, pans held with the pointer on a link.
#include "wholerenderheld.h"

class TestWholeRenderPans20Program : public WholeRenderHeldTest {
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
    void firstPanHeldAt20()
    {
        zoom = 30;
        firstPanHeld();
    }
    void panHeldOnLinkAt20()
    {
        zoom = 30;
        panHeldOnLink();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans20Program)
#include "tst_wholerenderpans20_program.moc"
