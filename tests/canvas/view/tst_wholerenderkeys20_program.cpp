// The program test of whole renders (wholerendertest.h) at one zoom: resizeAndArrowKeys, orderLinkToolAndProperty.
#include "wholerendertest.h"

class TestWholeRenderKeys20Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void resizeAndArrowKeysAt20()
    {
        zoom = 30;
        resizeAndArrowKeys();
    }
    void orderLinkToolAndPropertyAt20()
    {
        zoom = 30;
        orderLinkToolAndProperty();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderKeys20Program)
#include "tst_wholerenderkeys20_program.moc"
