// The program test of whole renders (wholerendertest.h): resizeAndArrowKeys, orderLinkToolAndProperty.
#include "wholerendertest.h"

// Pairs two inherited scenarios with three zooms; the scenarios take no argument, so the zoom
// reaches them through the field set just before the call.
class TestWholeRenderKeysProgram : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    // Qt Test calls this after a failed test slot too, so that run is ended before the next one
    // starts.
    void cleanup() { endRun(); }
    void resizeAndArrowKeysAt20()
    {
        zoom = 30;
        resizeAndArrowKeys();
    }
    void resizeAndArrowKeysAt100()
    {
        // Set here even though it is the plain scale of 1, so that the slot also works when run
        // alone by name.
        zoom = 100;
        resizeAndArrowKeys();
    }
    void resizeAndArrowKeysAt400()
    {
        zoom = 160;
        resizeAndArrowKeys();
    }
    void orderLinkToolAndPropertyAt20()
    {
        zoom = 30;
        orderLinkToolAndProperty();
    }
    void orderLinkToolAndPropertyAt100()
    {
        zoom = 100;
        orderLinkToolAndProperty();
    }
    void orderLinkToolAndPropertyAt400()
    {
        zoom = 160;
        orderLinkToolAndProperty();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderKeysProgram)
#include "tst_wholerenderkeys_program.moc"
