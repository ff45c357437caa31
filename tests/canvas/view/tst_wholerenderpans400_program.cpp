// The program test of whole renders (wholerendertest.h) at one zoom: pans, farPansAndWheel, the
// first pan held right after opening, pans held with the pointer on a link.
#include "wholerenderheld.h"

class TestWholeRenderPans400Program : public WholeRenderHeldTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void pansAt400()
    {
        zoom = 160;
        pans();
    }
    void farPansAndWheelAt400()
    {
        zoom = 160;
        farPansAndWheel();
    }
    void firstPanHeldAt400()
    {
        zoom = 160;
        firstPanHeld();
    }
    void panHeldOnLinkAt400()
    {
        zoom = 160;
        panHeldOnLink();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderPans400Program)
#include "tst_wholerenderpans400_program.moc"
