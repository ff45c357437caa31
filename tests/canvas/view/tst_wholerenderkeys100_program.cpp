// The program test of whole renders (wholerendertest.h) at one zoom: resizeAndArrowKeys, orderLinkToolAndProperty.
#include "wholerendertest.h"

class TestWholeRenderKeys100Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void resizeAndArrowKeysAt100()
    {
        zoom = 100;
        resizeAndArrowKeys();
    }
    void orderLinkToolAndPropertyAt100()
    {
        zoom = 100;
        orderLinkToolAndProperty();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderKeys100Program)
#include "tst_wholerenderkeys100_program.moc"
