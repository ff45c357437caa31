// The clipboard, the delete, undo and the duplicating drag in the real program, under Xvfb and
// driven by xdotool: two linked notes are selected and copied (the X clipboard's text holds both
// texts joined by CR LF), pasted around a click elsewhere, an original deleted and brought back
// with Ctrl+Z, a note Ctrl-dragged by (60, 40); Ctrl+S saves five notes, the copy at its place,
// and two links. Then data that another program puts on the clipboard under our format, holding
// what our copy never writes, is refused: the saved document stays unmodified. And a text pasted
// after a note was dragged goes to the first click after the drag. Where the title tells when a
// save has happened, auto-save is held, so that only Ctrl+S saves.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

struct Saved {
    QStringList places; // "text:left,top" sorted
    int links = -1;
    int layers = -1;
};

Saved readSaved(const QString &path)
{
    Saved saved;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return saved;
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (NoteRef *n : doc->noteRefList()->list())
        saved.places << QString("%1:%2,%3").arg(n->note() ? n->note()->text() : QString()).arg(n->bound()->left).arg(n->bound()->top);
    saved.places.sort();
    saved.links = doc->linkRefList()->count();
    saved.layers = doc->layerList()->count();
    return saved;
}

} // namespace

class TestClipboardProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool clickAt(const QString &window, int dx, int dy) { return pointTo(x, window, dx, dy) && xdo({"click", "1"}); }
    // The X clipboard in one of its formats, as another program reads it.
    QByteArray clipboard(const QString &format = QString())
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        QStringList args{"-selection", "clipboard", "-o"};
        if (!format.isEmpty())
            args << "-t" << format;
        p.start("xclip", args);
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }
    // Another program owns the clipboard with this data in our format, or as plain text for an
    // empty format (xclip serves it until someone else takes the clipboard).
    bool offer(const QString &file, const QString &format = QStringLiteral("pinwell-objs"))
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        QStringList args{"-selection", "clipboard"};
        if (!format.isEmpty())
            args << "-t" << format;
        p.start("xclip", args << "-i" << file);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }
    QString title(const QString &window) { return x.output({"getwindowname", window}).trimmed(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void copyPasteDeleteUndoDuplicate()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("clip.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.layer(2);
            NoteRef *one = c.noteAt(0, 50, 80, 40, QString::fromUtf8("一"));
            NoteRef *two = c.noteAt(200, 50, 80, 40, QString::fromUtf8("二"));
            one->setUseDefaultStyle(true);
            two->setUseDefaultStyle(true);
            c.join(one, two);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(readSaved(path).links, 1);

        // Only Ctrl+S saves here, so that the title tells when the file holds what is checked.
        QVERIFY(run.holdAutoSave());
        run.start({path});
        const QString window = run.waitForWindow("clip.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // both notes selected, then copied
        QVERIFY(clickAt(window, 40, 70));
        QVERIFY(xdo({"keydown", "ctrl"}));
        QVERIFY(clickAt(window, 240, 70));
        QVERIFY(xdo({"keyup", "ctrl"}));
        QVERIFY(run.keys(window, {"ctrl+c"}));
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(clipboard()), QString::fromUtf8("一\r\n二"), ProgramRun::Timeout);
        QVERIFY(clipboard("pinwell-objs").contains("\"jolist\""));

        // a click on empty canvas clears the selection and marks where the copies go
        QVERIFY(clickAt(window, 100, 300));
        QVERIFY(run.keys(window, {"ctrl+v"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("clip.draft*"), ProgramRun::Timeout);
        // the second original deleted, then brought back
        QVERIFY(clickAt(window, 240, 70));
        QVERIFY(run.keys(window, {"Delete"}));
        QVERIFY(run.keys(window, {"ctrl+z"}));
        // the first original Ctrl-dragged by (60, 40)
        QVERIFY(clickAt(window, 40, 70));
        QVERIFY(xdo({"keydown", "ctrl"}));
        QVERIFY(pointTo(x, window, 40, 70));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(pointTo(x, window, 40 + step * 15, 70 + step * 10));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(xdo({"keyup", "ctrl"}));
        // nothing selected, then saved
        QVERIFY(clickAt(window, 600, 250));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("clip.draft"), ProgramRun::Timeout);
        x.screenshot(run.path("saved.png"));
        const Saved saved = readSaved(path);
        // the copies around the click: the first copy's centre (40, 70) moved onto (100, 300)
        QCOMPARE(saved.places.join(' '), QString::fromUtf8("一:0,50 一:60,280 一:60,90 二:200,50 二:260,280"));
        QCOMPARE(saved.links, 2);
        const int layers = saved.layers;

        // data from elsewhere holding a layer: refused whole, the document stays unmodified
        const QString crafted = run.path("crafted.json");
        {
            QFile f(crafted);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"jolist": [{"oid": 1, "pid": 0, "type": "NoteRef",
                       "bound": {"oid": 3, "type": "Rect", "value": {"left": 0, "top": 0, "width": 60, "height": 30}},
                       "note": {"oid": 2, "pid": 0, "type": "Note", "text": {"oid": 4, "type": "String", "value": "bad"},
                                "noteRefList": [{"oid": 1, "type": "ref-NoteRef"}]}},
                      {"oid": 5, "pid": 0, "type": "Layer"}]})");
        }
        QVERIFY(offer(crafted));
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("pinwell-objs").contains("Layer"), ProgramRun::Timeout);
        QVERIFY(run.keys(window, {"ctrl+v"}));
        // a copy of nothing afterwards takes the clipboard back once the paste is done
        QVERIFY(run.keys(window, {"ctrl+c"}));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("pinwell-objs").simplified(), QByteArray("{ \"jolist\": [ ] }"),
                                  ProgramRun::Timeout);
        QCOMPARE(clipboard(), QByteArray());
        QCOMPARE(title(window), QString("clip.draft"));
        x.screenshot(run.path("refused.png"));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        const Saved after = readSaved(path);
        QCOMPARE(after.places, saved.places);
        QCOMPARE(after.layers, layers);
        run.stop();
    }

    // A note dragged away, then one click on empty canvas far from it and a text pasted: the new
    // note lies around that click, the first after the drag.
    void textPastedAtTheFirstClickAfterADrag()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("dragged.draft");
        QVERIFY(saveNotes(path, {QRect(0, 50, 80, 40)}));
        const QString text = run.path("text.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pasted");
        }

        run.start({path});
        const QString window = run.waitForWindow("dragged.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        // picked up (the press selects it) and carried
        QVERIFY(pointTo(x, window, 40, 70));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 8; ++step)
            QVERIFY(pointTo(x, window, 40 + step * 15, 70 + step * 10));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(clickAt(window, 500, 350));

        QVERIFY(offer(text, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(clipboard()), QString("pasted"), ProgramRun::Timeout);
        QVERIFY(run.keys(window, {"ctrl+v"}));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QMap<QString, QString> bounds;
        QTRY_VERIFY2_WITH_TIMEOUT(((bounds = savedBounds(path)), bounds.contains("pasted")), "nothing was pasted",
                                  60000);
        x.screenshot(run.path("pasted.png"));
        const QStringList b = bounds.value("pasted").split(',');
        QCOMPARE(b.size(), 4);
        const QRect pasted(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt());
        QVERIFY2(pasted.contains(QPoint(500, 350)), qPrintable(bounds.value("pasted")));
        // the dragged note went where it was carried
        QCOMPARE(bounds.value(QString::fromUtf8("一")).section(',', 0, 1), QString("120,130"));
        run.stop();
    }

    // A markup note's text is a language with LF line breaks: its pasted copy holds the same text
    // byte for byte, in the saved file too.
    void markupNoteCopiedAsItIs()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("markup.draft");
        const QString source = QString::fromUtf8("\\<.size: 20 bold: true>标题\\<.->\n正文{\\<.color: (255 0 0 255)>红色}");
        QVERIFY(saveMarkupNote(path, QRect(0, 50, 160, 60), source));
        QVERIFY(run.holdAutoSave()); // only Ctrl+S saves, as above
        run.start({path});
        const QString window = run.waitForWindow("markup.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(clickAt(window, 80, 80));
        QVERIFY(run.keys(window, {"ctrl+c"}));
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("pinwell-objs").contains("\"jolist\""), ProgramRun::Timeout);
        QVERIFY(clickAt(window, 300, 150));
        QVERIFY(run.keys(window, {"ctrl+v"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("markup.draft*"), ProgramRun::Timeout);
        QVERIFY(clickAt(window, 700, 100));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("markup.draft"), ProgramRun::Timeout);
        x.screenshot(run.path("pasted.png"));
        // the texts as the file holds them
        SingleDocUtil *util = SingleDocUtil::instance();
        util->newDocument();
        QVERIFY(util->load(path));
        QStringList texts;
        for (Note *n : SingleDocUtil::currentDocument()->noteList()->list())
            texts << n->text();
        QCOMPARE(texts, QStringList({source, source}));
        run.stop();
    }
};

QTEST_MAIN(TestClipboardProgram)
#include "tst_clipboard_program.moc"
