// The program test of whole renders (wholerendertest.h) at one zoom: resizeAndArrowKeys, orderLinkToolAndProperty.
#include "wholerendertest.h"

class TestWholeRenderKeys400Program : public WholeRenderTest {
    Q_OBJECT

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }
    void resizeAndArrowKeysAt400()
    {
        zoom = 160;
        resizeAndArrowKeys();
    }
    void orderLinkToolAndPropertyAt400()
    {
        zoom = 160;
        orderLinkToolAndProperty();
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderKeys400Program)
#include "tst_wholerenderkeys400_program.moc"
