// The outline window in the real program, under Xvfb and driven by xdotool: a document whose
// outline holds three topics is opened and the outline button shows "分类大纲". The root row is
// opened by a double-click; a right-click on the second topic, "增加目录", "docs" and Return add a
// folder, which the auto-saved file has right after that topic; then the first topic is dragged
// below the second, and the next auto-save has them in that order; last, a note carried from the
// canvas onto a topic row becomes a topic after it, and the note stays where it was. In a
// document just opened, whose outline has no current row, typing in the find field selects the
// first matching row (in a folded folder too), which "删除" then deletes.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "outlineprogram.h"

#include <QImage>
#include <QtTest>

using namespace canvastest;

namespace {

// The document's view: its origin at window point (OriginX, OriginY), so that the notes lie right
// of the outline window once it is moved to the screen's left edge.
const int OriginX = 600;
const int OriginY = 200;

// "大纲[一 二 三]": the outline of a saved document; empty when it cannot be read.
QString outlineText(AbstractTopic *e)
{
    if (!e)
        return "null";
    if (e->typeCode() != TypeTopicFolder)
        return e->topicName();
    QStringList inside;
    for (TopicRef *ref : static_cast<TopicFolder *>(e)->subTopicList()->list())
        inside << outlineText(ref->topic());
    return e->topicName() + "[" + inside.join(' ') + "]";
}

// The note placements' left and top edges, in document order.
QString savedBounds(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QString();
    QStringList out;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        out << QString("%1,%2").arg(n->bound()->left).arg(n->bound()->top);
    return out.join(' ');
}

QString savedOutline(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QString();
    return outlineText(SingleDocUtil::currentDocument()->rootTopic());
}

} // namespace

class TestOutlineProgram : public QObject, OutlineScreen {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void addAFolderAndReorder()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("outline.draft");
        {
            Canvas c;
            TopicFolder *root = c.util.createTopicFolder(nullptr);
            root->setTopicName(QString::fromUtf8("大纲"));
            c.root->setRootTopic(root);
            const char *names[] = {"一", "二", "三"};
            for (int i = 0; i < 3; ++i) {
                NoteRef *n = c.noteAt(i * 150, 50, 80, 40, QString::fromUtf8(names[i]));
                n->setUseDefaultStyle(true);
                Topic *t = c.util.createTopic(nullptr, n);
                t->setTopicName(QString::fromUtf8(names[i]));
                c.util.createTopicRef(root, t);
            }
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedOutline(path), QString("大纲[一 二 三]"));

        run.start({path});
        const QString main = run.waitForWindow("outline.draft");
        QVERIFY2(!main.isEmpty(), "the program showed no window for the document");

        QRect area;
        const QString outline = openOutline(run, &area);
        QVERIFY2(!outline.isEmpty(), "the outline button showed no window \"分类大纲\"");
        // to the left of the notes, which it covers where it opens, over the canvas's middle
        QVERIFY(xdo({"windowmove", "--sync", outline, "0", "100"}));
        area = windowRect(outline);

        // the root row, opened by a double-click
        const QPoint root = waitForPicture(QImage(":/cursor/icon/pwDir.png"), area);
        QVERIFY2(root.x() >= 0, "no root row in the outline");
        QVERIFY(pointAt(root + QPoint(30, 0)));
        QVERIFY(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
        const QImage note(":/cursor/icon/pwNote.png");
        const QPoint first = waitForPicture(note, area);
        QVERIFY2(first.x() >= 0, "the root row did not open");
        const QPoint second = waitForPicture(note, QRect(area.left(), first.y() + 9, area.width(), area.bottom() - first.y() - 9));
        QVERIFY2(second.x() >= 0, "no second topic row");
        const int rowHeight = second.y() - first.y();
        QVERIFY(rowHeight >= 16 && rowHeight < 60);

        // a right-click on the second topic, the menu's first entry "增加目录"
        const int before = programWindows(run).size();
        QVERIFY(pointAt(second + QPoint(30, 0)));
        QVERIFY(xdo({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(programWindows(run).size() > before, ProgramRun::Timeout);
        QVERIFY(xdo({"key", "--delay", "100", "Down", "Return"}));
        const QString ask = run.waitForWindow("输入大纲目录名");
        QVERIFY2(!ask.isEmpty(), "no question for the folder's name");
        QVERIFY(run.keys(ask, {"ctrl+a"}));
        QVERIFY(run.type("docs"));
        QVERIFY(run.keys(ask, {"Return"}));
        QVERIFY(run.waitForNoWindow("输入大纲目录名"));
        QString saved;
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedOutline(path)) == "大纲[一 二 docs[] 三]", qPrintable(saved), 60000);

        // the first topic dragged below the second
        QVERIFY(pointAt(first + QPoint(30, 0)));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 8; ++step)
            QVERIFY(pointAt(first + QPoint(30, (rowHeight + rowHeight / 2 - 2) * step / 8)));
        QVERIFY(xdo({"mouseup", "1"}));
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedOutline(path)) == "大纲[二 一 docs[] 三]", qPrintable(saved), 60000);

        // the note "三" carried from the canvas onto the topic now second: a topic after it
        const QPoint from = windowRect(main).topLeft() + QPoint(OriginX + 2 * 150 + 40, OriginY + 70);
        const QPoint target = second + QPoint(30, 0);
        QVERIFY(pointAt(from));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 10; ++step)
            QVERIFY(pointAt(from + (target - from) * step / 10));
        QVERIFY(xdo({"mouseup", "1"}));
        const QString name = run.waitForWindow("输入文件名");
        QVERIFY2(!name.isEmpty(), "no question for the topic's name");
        QVERIFY(run.keys(name, {"Return"}));
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedOutline(path)) == "大纲[二 一 三 docs[] 三]", qPrintable(saved), 60000);
        QCOMPARE(savedBounds(path), QString("0,50 150,50 300,50"));
        QVERIFY(run.running());
        run.stop();
    }

    // A document just opened has no current row in its folded outline: typing in the field above
    // the tree selects the first row whose name holds the text all the same, opening the folders
    // above it; "删除" of the right-click menu then deletes that row.
    void searchWithoutACurrentRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("a topic in a folded folder") << "RC" << "大纲[电路[] other]";
        QTest::newRow("a topic of the top folder") << "other" << "大纲[电路[RC 电路充电]]";
    }
    void searchWithoutACurrentRow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("search.draft");
        {
            Canvas c;
            TopicFolder *root = c.util.createTopicFolder(nullptr);
            root->setTopicName(QString::fromUtf8("大纲"));
            c.root->setRootTopic(root);
            TopicFolder *folder = c.util.createTopicFolder(nullptr);
            folder->setTopicName(QString::fromUtf8("电路"));
            folder->setExpanded(false);
            c.util.createTopicRef(root, folder);
            // typed with xdotool: an ASCII name, which needs no remapped key that a busy program can miss
            const char *names[] = {"RC 电路充电", "other"};
            for (int i = 0; i < 2; ++i) {
                NoteRef *n = c.noteAt(i * 150, 50, 80, 40, QString::fromUtf8(names[i]));
                Topic *t = c.util.createTopic(nullptr, n);
                t->setTopicName(QString::fromUtf8(names[i]));
                c.util.createTopicRef(i == 0 ? static_cast<TopicFolder *>(folder) : root, t);
            }
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedOutline(path), QString("大纲[电路[RC 电路充电] other]"));

        run.start({path});
        const QString main = run.waitForWindow("search.draft");
        QVERIFY2(!main.isEmpty(), "the program showed no window for the document");
        QRect area;
        const QString outline = openOutline(run, &area);
        QVERIFY2(!outline.isEmpty(), "the outline button showed no window \"分类大纲\"");

        // the find field at the window's top, then the text
        QVERIFY(xdo({"mousemove", "--window", outline, "--sync", "100", "10"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.type(typed));
        x.screenshot(run.path("found.png"));

        // the menu of the tree's empty part, below the rows: "删除", then "是"
        const int before = programWindows(run).size();
        QVERIFY(xdo({"mousemove", "--window", outline, "--sync", "100", "300"}));
        QVERIFY(xdo({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(programWindows(run).size() > before, ProgramRun::Timeout);
        QVERIFY(xdo({"key", "--delay", "100", "Down", "Down", "Down", "Return"}));
        const QString question = run.waitForWindow("提示", 30000);
        QVERIFY2(!question.isEmpty(), "\"删除\" asked nothing: no row was current");
        QVERIFY(run.keys(question, {"Return"}));
        QVERIFY(run.waitForNoWindow("提示"));
        QVERIFY(run.keys(main, {"ctrl+s"}));
        QString saved;
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedOutline(path)) == left, qPrintable(saved), 60000);
        run.stop();
    }
};

QTEST_MAIN(TestOutlineProgram)
#include "tst_outline_program.moc"
