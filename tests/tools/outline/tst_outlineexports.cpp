// The outline's GIF and HTML exports on a real (offscreen) main window. Each topic shows a note
// painted as a block of its own colour, at a zoom that fills the window with it, so a picture's
// middle tells whose view it is. Covered: the question; the file without a current entry (the
// 39-byte GIF, the page with "var count = 0" given whole); one topic's two frames read back by Qt
// and by Pillow; a current folder pictures only its subtree, in the tree's order; two exports give
// the same bytes; the slide show read as browsers read it (html5lib) with its pictures decoded;
// the view left at the last topic; cancelling, and failed writes that keep an earlier file whole.
#include "canvas/canvastest.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "canvas/windowtest.h"
#include "shell/ui/customtreeview.h"
#include "docmodel/filetesting.h"
#include "support/filesizelimit.h"
#include "support/savequestions.h"
#include "support/gifdecode.h"
#include "support/pythonscript.h"
#include "tools/outline/classifytreeeditor.h"
#include "outlinerows.h"

#include <QImageReader>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace canvastest;

namespace {

const QRgb Background = qRgb(250, 250, 240);

// The outline: 大纲[t1 F[t2 G[t3]] t4 E[]], each topic on a note of its own colour; without t4
// when asked.
struct Slides : Canvas {
    QMap<QString, AbstractTopic *> named;
    QMap<QString, QRgb> colours;

    explicit Slides(bool withT4 = true)
    {
        root->props()->setBackgroundColor(new QColor(Background));
        TopicFolder *top = folder("大纲", nullptr);
        root->setRootTopic(top);
        topic("t1", qRgb(200, 0, 0), 0, top);
        TopicFolder *f = folder("F", top);
        topic("t2", qRgb(0, 160, 0), 1, f);
        TopicFolder *g = folder("G", f);
        topic("t3", qRgb(0, 0, 220), 2, g);
        if (withT4)
            topic("t4", qRgb(120, 60, 180), 3, top);
        folder("E", top);
        windowtest::registerElements();
        util.discardTransaction();
        util.clearHistory();
    }
    TopicFolder *folder(const QString &name, TopicFolder *in)
    {
        TopicFolder *f = util.createTopicFolder(nullptr);
        f->setTopicName(name);
        f->setExpanded(true);
        if (in)
            util.createTopicRef(in, f);
        named[name] = f;
        return f;
    }
    // A block 80 x 40 in a row of them; the topic's view at zoom 200 (10:1) fills the window.
    void topic(const QString &name, QRgb colour, int place, TopicFolder *in)
    {
        NoteRef *n = noteAt(place * 100, 0, 80, 40);
        n->setUseDefaultStyle(false);
        n->setBackgroundColor(new QColor(colour));
        Topic *t = util.createTopic(nullptr, n);
        t->setTopicName(name);
        t->setZoom(200);
        util.createTopicRef(in, t);
        named[name] = t;
        colours[name] = colour;
    }
};

} // namespace

class TestOutlineExports : public QObject {
    Q_OBJECT
    windowtest::FrameParts parts;
    MainWindow *window = nullptr;
    ClassifyTreeEditor *editor = nullptr;
    QTemporaryDir dir;
    SaveQuestions questions;
    QStringList &asked = questions.asked;
    QString &answerPath = questions.path;

    int W() const { return window->width(); }
    int H() const { return window->height(); }
    // The middle of the window, where each topic's view puts its note, in picture pixels.
    QPoint middle() const { return QPoint(W() / 2, H() / 2 - window->toolBarsHeight()); }

    QModelIndex row(const QString &name) const { return rowNamed(editor->model(), name); }
    // Fills the tree and makes the named row current (none for an empty name).
    void current(const QString &name)
    {
        editor->rebuildOutline();
        editor->tree()->setCurrentIndex(name.isEmpty() ? QModelIndex() : row(name));
        QCOMPARE(editor->tree()->currentIndex().isValid(), !name.isEmpty());
    }
    QByteArray exportGif(const QString &name)
    {
        answerPath = dir.filePath(name);
        editor->exportGif();
        return filetesting::readAll(answerPath);
    }
    // The colours in the middle of the frames as a viewer shows them, by topic name.
    QStringList frameTopics(const gifdecode::File &f, const Slides &s) const
    {
        QStringList out;
        for (int i = 0; i < f.frames.size(); ++i)
            out << s.colours.key(gifdecode::compose(f, i).pixel(middle()) | 0xff000000u, "?");
        return out;
    }
private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
    }
    void init()
    {
        window = windowtest::openWindow();
        QVERIFY(window);
        editor = new ClassifyTreeEditor(window);
        questions.clear();
    }
    void cleanup()
    {
        delete editor;
        editor = nullptr;
        windowtest::closeWindow(window);
    }

    void question_data()
    {
        QTest::addColumn<bool>("gif");
        QTest::addColumn<QString>("filter");
        QTest::newRow("gif") << true << "gif图片(*.gif)";
        QTest::newRow("html") << false << "HTML网页(*.html)";
    }
    // Asked with the program's folder; cancelled, nothing is written and the view stays.
    void question()
    {
        QFETCH(bool, gif);
        QFETCH(QString, filter);
        Slides s;
        current("t1");
        setView(100, 7, 9);
        gif ? editor->exportGif() : editor->exportHtml();
        QCOMPARE(asked, QStringList{"file|选择保存位置|" + QCoreApplication::applicationDirPath() + "/|" + filter});
        QCOMPARE(viewText(), QString("100 7 9"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // No current entry: the header, the colour table, the loop and the trailer.
    void gifWithoutCurrentEntry()
    {
        Slides s;
        current("");
        const QByteArray bytes = exportGif("none.gif");
        QCOMPARE(bytes.size(), 39);
        QCOMPARE(bytes.left(6), QByteArray("GIF89a"));
        QCOMPARE(uchar(bytes[6]) | uchar(bytes[7]) << 8, W());
        QCOMPARE(uchar(bytes[8]) | uchar(bytes[9]) << 8, H());
        QCOMPARE(uchar(bytes[10]), uchar(0xf0));
        QVERIFY(bytes.endsWith(";"));
        QCOMPARE(asked.size(), 1);
    }

    // One topic: its picture twice, shown 10 ms then one second; read by Qt's reader and by Pillow.
    void gifOfOneTopic()
    {
        Slides s;
        current("t4");
        const QString path = dir.filePath("one.gif");
        const QByteArray bytes = exportGif("one.gif");
        QCOMPARE(uchar(bytes[6]) | uchar(bytes[7]) << 8, W());
        QCOMPARE(uchar(bytes[8]) | uchar(bytes[9]) << 8, H());
        QCOMPARE(uchar(bytes[10]), uchar(0xf0));
        const gifdecode::File f = gifdecode::read(bytes);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.frames.size(), 2);
        QCOMPARE(f.frames[0].delay, 1);
        QCOMPARE(f.frames[1].delay, 100);
        QCOMPARE(frameTopics(f, s), QStringList({"t4", "t4"}));

        QImageReader reader(path);
        QCOMPARE(reader.imageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QImage frame;
            QVERIFY(reader.read(&frame));
            QCOMPARE(frame.size(), QSize(W(), H()));
            QCOMPARE(frame.pixel(middle()) | 0xff000000u, s.colours["t4"]);
        }

        const pythonscript::Result pil = pythonscript::run(
            "import sys\n"
            "from PIL import Image\n"
            "im = Image.open(sys.argv[1])\n"
            "out = []\n"
            "for i in range(im.n_frames):\n"
            "    im.seek(i)\n"
            "    out.append('%dx%d:%d' % (im.size[0], im.size[1], im.info['duration']))\n"
            "print(' '.join(out))\n",
            {path});
        QVERIFY2(pil.ran, qPrintable(pil.err));
        QCOMPARE(pil.out, QString("%1x%2:10 %1x%2:1000").arg(W()).arg(H()));
        QCOMPARE(asked.size(), 1);
    }

    void gifOfASubtree_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("folder F") << "F" << QStringList({"t2", "t2", "t3"});
        QTest::newRow("folder G") << "G" << QStringList({"t3", "t3"});
        QTest::newRow("the root") << "大纲" << QStringList({"t1", "t1", "t2", "t3", "t4"});
        QTest::newRow("topic t2") << "t2" << QStringList({"t2", "t2"});
        QTest::newRow("empty folder") << "E" << QStringList();
    }
    // A current folder pictures the topics below it in the tree's order, the first twice.
    void gifOfASubtree()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, frames);
        Slides s;
        current(start);
        const gifdecode::File f = gifdecode::read(exportGif("subtree.gif"));
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(frameTopics(f, s), frames);
        if (!frames.isEmpty()) {
            QCOMPARE(f.frames.first().delay, 1);
            for (int i = 1; i < f.frames.size(); ++i)
                QCOMPARE(f.frames[i].delay, 100);
        }
    }

    // The view stays where the last topic put it, and the canvas is painted at it again.
    void viewStaysAtTheLastTopic()
    {
        Slides s;
        current("F");
        setView(100, 0, 0);
        ClassifyTreeEditor::showTopic(s.named["t3"]);
        const QString last = viewText();
        setView(100, 0, 0);
        com::vorlen::pinwell::ui::basic::paintMainCtx()->documentDirty = false;
        exportGif("view.gif");
        QCOMPARE(viewText(), last);
        QVERIFY(com::vorlen::pinwell::ui::basic::paintMainCtx()->documentDirty);
    }

    // The same outline, the same view: the same bytes.
    void gifTwiceTheSame()
    {
        Slides s;
        current("大纲");
        const QByteArray first = exportGif("first.gif");
        QVERIFY(!first.isEmpty());
        setView(150, 30, -20);
        current("大纲");
        QCOMPARE(exportGif("second.gif"), first);
    }

    // The page without pictures, whole.
    void htmlWithoutCurrentEntry()
    {
        Slides s;
        current("");
        answerPath = dir.filePath("none.html");
        editor->exportHtml();
        const QString w = QString::number(W());
        const QString h = QString::number(H());
        const QString expected =
            "<html xmlns:svg=\"http://www.w3.org/2000/svg\"><body><svg version=\"1.1\" id=\"ppt\" "
            "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\" "
            "width=\"" + w + "px\" height=\"" + h + "px\" viewBox=\"0 0 " + w + " " + h
            + "\" enable-background=\"new 0 0 " + w + " " + h + "\" xml:space=\"preserve\" >"
              "<script type=\"text/javascript\">\n"
              "(function start() {\n"
              "var count = 0\n"
              "var index = 0\n"
              "var width = " + w + "\n"
              "var ppt = document.getElementById(\"ppt\")\n"
              "var showIndex = function () {\n"
              "for (var i = 0; i < count; i++) {\n"
              "var image0 = document.getElementById(\"image\" + i)\n"
              "if (i === index)\n"
              "image0.style.visibility = \"visible\"\n"
              "else\n"
              "image0.style.visibility = \"hidden\"\n"
              "image0.setAttribute(\"x\", 0)\n"
              "image0.setAttribute(\"y\", 0)\n"
              "}\n"
              "}\n"
              "ppt.onclick = function(e) {\n"
              "if (e.x < width / 2)\n"
              "index = (index + count - 1) % count\n"
              "else\n"
              "index = (index + 1) % count\n"
              "showIndex()\n"
              "}\n"
              "setTimeout(function () {\n"
              "showIndex()\n"
              "}, 1000)\n"
              "})()\n"
              "</script></svg></body></html>";
        QCOMPARE(QString::fromLatin1(filetesting::readAll(answerPath)), expected);
    }

    // Three topics, read as a browser reads the page: the SVG "ppt" of the window's size holds
    // image0 to image2 in the tree's order, each a PNG of that size showing its topic.
    void htmlOfThreeTopics()
    {
        Slides s(false);
        current("大纲");
        answerPath = dir.filePath("slides.html");
        editor->exportHtml();
        const pythonscript::Result page = pythonscript::run(
            "import sys, io, base64, html5lib\n"
            "from PIL import Image\n"
            "S = '{http://www.w3.org/2000/svg}'\n"
            "x, y = int(sys.argv[2]), int(sys.argv[3])\n"
            "doc = html5lib.parse(open(sys.argv[1], 'rb').read(), namespaceHTMLElements=False)\n"
            "svg = [e for e in doc.iter(S + 'svg') if e.get('id') == 'ppt']\n"
            "assert len(svg) == 1, 'svg ppt'\n"
            "svg = svg[0]\n"
            "out = [svg.get('width'), svg.get('height'), svg.get('viewBox')]\n"
            "script = [e.text for e in svg.iter(S + 'script')]\n"
            "out.append('|'.join(l for l in script[0].split('\\n') if l.startswith('var count') or l.startswith('var width')))\n"
            "for im in svg.iter(S + 'image'):\n"
            "    href = im.get('href')\n"
            "    prefix = 'data:image/png;base64,'\n"
            "    assert href.startswith(prefix), href[:40]\n"
            "    png = Image.open(io.BytesIO(base64.b64decode(href[len(prefix):], validate=True)))\n"
            "    png.load()\n"
            "    out.append('%s:%s:%sx%s:%s:%dx%d:%02x%02x%02x' % ((im.get('id'), png.format, im.get('width'), im.get('height'),\n"
            "               im.get('visibility')) + png.size + png.convert('RGB').getpixel((x, y))))\n"
            "print(' '.join(out))\n",
            {answerPath, QString::number(middle().x()), QString::number(middle().y())});
        QVERIFY2(page.ran, qPrintable(page.err));
        const QString size = QString("%1x%2").arg(W()).arg(H());
        const auto image = [&](int i, const QString &topic) {
            const QRgb c = s.colours[topic];
            return QString("image%1:PNG:%2:hidden:%2:%3").arg(i).arg(size).arg(
                QString::asprintf("%02x%02x%02x", qRed(c), qGreen(c), qBlue(c)));
        };
        QCOMPARE(page.out, QStringList({QString("%1px").arg(W()), QString("%1px").arg(H()),
                                        QString("0 0 %1 %2").arg(W()).arg(H()),
                                        QString("var count = 3|var width = %1").arg(W()), image(0, "t1"),
                                        image(1, "t2"), image(2, "t3")})
                               .join(' '));

        // a folder of two topics below one
        current("F");
        editor->exportHtml();
        const QString text = QString::fromLatin1(filetesting::readAll(answerPath));
        QVERIFY(text.contains("var count = 2\n"));
        QVERIFY(text.contains("<image id=\"image1\" width=\"" + QString::number(W()) + "\" height=\""
                              + QString::number(H()) + "\" x=\"0\" y=\"0\" cx=\"0\" cy=\"0\" visibility=\"hidden\" "
                                                       "href=\"data:image/png;base64,"));
        QVERIFY(text.contains("\" /> </svg></body></html>"));
        QVERIFY(!text.contains("image2"));
    }

    void failedWrites_data()
    {
        QTest::addColumn<bool>("gif");
        QTest::addColumn<QString>("failure");
        for (bool gif : {true, false}) {
            const char *kind = gif ? "gif" : "html";
            QTest::addRow("%s: no such folder", kind) << gif << "folder";
            QTest::addRow("%s: full disk, earlier file kept", kind) << gif << "disk";
            QTest::addRow("%s: read-only folder, earlier file kept", kind) << gif << "readonly";
        }
    }
    // "保存失败！", no file where there was none, and an earlier file as it was.
    void failedWrites()
    {
        QFETCH(bool, gif);
        QFETCH(QString, failure);
        if (failure == "readonly" && geteuid() == 0)
            QSKIP("root writes into read-only folders; the full disk stands for it");
        Slides s;
        current("大纲");
        QTemporaryDir folder;
        answerPath = failure == "folder" ? folder.filePath("missing/out") : folder.filePath("out");
        if (failure != "folder")
            filetesting::writeAll(answerPath, "earlier");
        QVERIFY(whileWritingFails(failure, folder.path(), 64,
                                  [&] { gif ? editor->exportGif() : editor->exportHtml(); }));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), SaveQuestions::saveFailed());
        if (failure == "folder")
            QVERIFY(!QFile::exists(answerPath));
        else
            QCOMPARE(filetesting::readAll(answerPath), QByteArray("earlier"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 failure == "folder" ? QStringList() : QStringList{"out"});
    }
};

QTEST_MAIN(TestOutlineExports)
#include "tst_outlineexports.moc"
