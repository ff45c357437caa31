// Creating on the canvas of the real program, under Xvfb with a window manager and driven by
// xdotool as a user drives it:
// - a double click on empty canvas, "plan" typed, Escape; a right click elsewhere and "新建(图形)"
//   chosen from the context menu by keyboard; a double click on a link; Ctrl+S: the saved file
//   holds the note "plan" laid out around the first click, a 200 x 100 shape centred on the right
//   click, and two links through a "连接点" where the old link was;
// - a double click on a markup note: the window "标记编辑器" opens with the note's source;
// - text typed there, the window closed by the window manager: the auto-saved file holds it;
// - a note "a,b,c" clicked, Ctrl+K, the separator question answered with its "," by Return:
//   the saved file holds the notes "a", "b" and "c", 10 apart, and no "a,b,c".
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// Document points: the empty place of the double click, the right click, and the link's middle.
const QPoint NewNotePlace(200, 300);
const QPoint ShapePlace(700, 300);
const QPoint OnTheLink(230, 15);

// The saved document in words: every note placement as "text@left,top,width,height", every shape
// placement's bound, and every link as "from>to".
struct Saved {
    QMap<QString, QRect> notes;
    QStringList shapes;
    QStringList links;
};

Saved readSaved(const QString &path)
{
    Saved s;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return s;
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (NoteRef *n : doc->noteRefList()->list()) {
        const Rect *b = n->bound();
        s.notes[n->note() ? n->note()->text() : QString()] = b ? QRect(b->left, b->top, b->width, b->height) : QRect();
    }
    for (ShapeRef *r : doc->shapeRefList()->list())
        s.shapes << rectText(r->bound());
    const auto text = [](GeNode *n) {
        auto *note = dynamic_cast<NoteRef *>(n);
        return note && note->note() ? note->note()->text() : QString("?");
    };
    for (LinkRef *l : doc->linkRefList()->list())
        s.links << text(l->fromNoteRef()) + ">" + text(l->toNoteRef());
    return s;
}

} // namespace

class TestCreateProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }
    bool doubleClickAt(const QString &window, QPoint p)
    {
        return pointTo(x, window, p.x(), p.y()) && xdo({"click", "--repeat", "2", "--delay", "80", "1"});
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void noteShapeAndSplitLink()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("create.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.layer(4);
            NoteRef *one = c.noteAt(0, 0, 60, 30, "一");
            NoteRef *two = c.noteAt(400, 0, 60, 30, "二");
            one->setUseDefaultStyle(true);
            two->setUseDefaultStyle(true);
            c.join(one, two);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("create.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        QVERIFY(doubleClickAt(window, NewNotePlace));
        QVERIFY(run.type("plan"));
        x.screenshot(run.path("typed.png"));
        QVERIFY(run.keys(window, {"Escape"}));

        // the context menu opens at the pointer; "新建(图形)" is its third entry
        QVERIFY(pointTo(x, window, ShapePlace.x(), ShapePlace.y()));
        const int windowsBefore = run.visibleWindows().size();
        QVERIFY(xdo({"click", "3"}));
        // the keys go to the menu only once it shows
        QTRY_VERIFY_WITH_TIMEOUT(run.visibleWindows().size() > windowsBefore, ProgramRun::Timeout);
        QVERIFY(press({"Down", "Down", "Down"}));
        x.screenshot(run.path("menu.png"));
        QVERIFY(press({"Return"}));

        QVERIFY(doubleClickAt(window, OnTheLink));
        // off everything, so that nothing but the key acts
        QVERIFY(pointTo(x, window, 900, 600));
        x.screenshot(run.path("created.png"));
        QVERIFY(run.keys(window, {"ctrl+s"}));

        Saved saved;
        QTRY_VERIFY_WITH_TIMEOUT((saved = readSaved(path)).notes.contains("plan"), ProgramRun::Timeout);
        // the note is laid out around the click: the point lies in its box, near its top-left
        const QRect plan = saved.notes.value("plan");
        QVERIFY2(plan.contains(NewNotePlace) && plan.left() > NewNotePlace.x() - 60 && plan.top() > NewNotePlace.y() - 30,
                 qPrintable(QString("%1,%2,%3,%4").arg(plan.x()).arg(plan.y()).arg(plan.width()).arg(plan.height())));
        QCOMPARE(saved.shapes, QStringList({"600,250,200,100"}));
        QTRY_COMPARE_WITH_TIMEOUT(readSaved(path).links.size(), 2, ProgramRun::Timeout);
        saved = readSaved(path);
        QCOMPARE(saved.links, QStringList({"一>连接点", "连接点>二"}));
        const QRect point = saved.notes.value("连接点");
        // its top-left corner one edge width up and left of the click, at least 20 square
        QVERIFY(point.contains(OnTheLink));
        QVERIFY(point.width() >= 20 && point.width() == point.height());
        QVERIFY(OnTheLink.x() - point.left() <= 10 && OnTheLink.x() - point.left() > 0);
        QVERIFY(run.running());
        run.stop();
    }

    // Kept apart: the markup editor comes with its own module.
    void markupNoteOpensItsEditor()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("markup.draft");
        const QString source = QStringLiteral("标记源文本 markup");
        QVERIFY(saveMarkupNote(path, QRect(0, 0, 200, 40), source));
        run.start({path});
        const QString window = run.waitForWindow("markup.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(doubleClickAt(window, QPoint(100, 20)));
        const QString editor = run.waitForWindow("标记编辑器", 60000);
        x.screenshot(run.path("markup.png"));
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        // its text, all of it copied, is the note's source
        QVERIFY(xdo({"windowactivate", "--sync", editor}));
        QVERIFY(xdo({"mousemove", "--window", editor, "--sync", "400", "250"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(editor, {"ctrl+a", "ctrl+c"}));
        x.screenshot(run.path("copied.png"));
        QProcess clip;
        clip.setProcessEnvironment(x.environment());
        QString copied;
        QTRY_VERIFY_WITH_TIMEOUT(
            (clip.start("xclip", {"-o", "-selection", "clipboard"}), clip.waitForFinished(10000),
             copied = QString::fromUtf8(clip.readAllStandardOutput())).contains(source),
            30000);
        QVERIFY(run.running());
        run.stop();
    }

    // Typing in the markup editor, then closing it by the window manager (with "同步" off): the
    // typing is written back into the note, and the auto-save puts it in the file.
    void markupEditorClosedKeepsTheTyping()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("typed.draft");
        const QString source = QStringLiteral("{b 标题}");
        QVERIFY(saveMarkupNote(path, QRect(0, 0, 200, 40), source));
        run.start({path});
        const QString window = run.waitForWindow("typed.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(doubleClickAt(window, QPoint(100, 20)));
        const QString editor = run.waitForWindow("标记编辑器", 60000);
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        QVERIFY(xdo({"windowactivate", "--sync", editor}));
        QVERIFY(xdo({"mousemove", "--window", editor, "--sync", "400", "250"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(editor, {"ctrl+End"}));
        QVERIFY(run.type(" typed"));
        x.screenshot(run.path("typed.png"));
        // the window manager's close (openbox: Alt+F4 on the active window)
        QVERIFY(run.keys(editor, {"alt+F4"}));
        QVERIFY2(run.waitForNoWindow("标记编辑器"), "the markup editor did not close");
        QTRY_VERIFY_WITH_TIMEOUT(readSaved(path).notes.contains(source + " typed"), ProgramRun::Timeout);
        QCOMPARE(readSaved(path).notes.keys(), QStringList{source + " typed"});
        // the title follows once the save has ended
        QTRY_COMPARE_WITH_TIMEOUT(x.output({"getwindowname", window}).trimmed(), QString("typed.draft"),
                                  ProgramRun::Timeout);
        QVERIFY(run.running());
        run.stop();
    }

    void splitNoteByCtrlK()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("split.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.noteAt(0, 0, 80, 30, "a,b,c")->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("split.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(pointTo(x, window, 40, 15));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(window, {"ctrl+k"}));
        const QString question = run.waitForWindow("请输入分隔符", 60000);
        x.screenshot(run.path("question.png"));
        QVERIFY2(!question.isEmpty(), "no question \"请输入分隔符\"");
        QVERIFY(run.keys(question, {"Return"}));
        QVERIFY(pointTo(x, window, 900, 600));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        Saved saved;
        QTRY_VERIFY_WITH_TIMEOUT((saved = readSaved(path)).notes.contains("c"), ProgramRun::Timeout);
        QCOMPARE(saved.notes.keys(), QStringList({"a", "b", "c"}));
        const QRect a = saved.notes.value("a"), b = saved.notes.value("b"), c = saved.notes.value("c");
        QCOMPARE(b.left(), a.left());
        QCOMPARE(b.top(), a.bottom() + 1 + 10);
        QCOMPARE(c.top(), b.bottom() + 1 + 10);
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestCreateProgram)
#include "tst_create_program.moc"
