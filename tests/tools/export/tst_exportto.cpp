// Image export on a real (offscreen) main window: the module built at start answers the file
// menu's three events; the picture of an empty drawing, of one selected note among others, the
// format of the menu item whatever the name says, no canvas mark in the exports' pictures, and
// the failures: a cancelled question, a
// folder that is not there, a full disk with a file of that name already there (kept whole), and
// a drawing too large for one picture.
#include "canvas/canvastest.h"
#include "canvas/geometry/selection.h"
#include "canvas/marks/hover.h"
#include "canvas/windowtest.h"
#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "docmodel/filetesting.h"
#include "support/filesizelimit.h"
#include "support/savequestions.h"
#include "tools/export/exportto.h"
#include "tools/export/pictures.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace canvastest;
using namespace com::vorlen::pinwell::ui::framework;
using com::vorlen::pinwell::ui::impexp::exportToModule;

namespace {

// The file format by its first bytes.
QString formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpg";
    if (bytes.startsWith("BM"))
        return "bmp";
    return bytes.isEmpty() ? "none" : "other";
}

// The smallest rectangle holding every pixel that is not `background`.
QRect drawnArea(const QImage &image, QRgb background)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) != (background & 0xffffff))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

const QRgb Background = qRgb(240, 230, 140);

} // namespace

class TestExportTo : public QObject {
    Q_OBJECT
    windowtest::FrameParts parts;
    MainWindow *window = nullptr;
    QTemporaryDir dir;
    SaveQuestions questions;
    QStringList &asked = questions.asked;
    QString &answerPath = questions.path;

    void fire(const QString &menu)
    {
        if (menu == "png")
            OnExportPngAction::fire(window);
        else if (menu == "jpg")
            OnExportJpgAction::fire(window);
        else
            OnExportBmpAction::fire(window);
    }
    void background(Canvas &c) { c.root->props()->setBackgroundColor(new QColor(Background)); }
    // A note painted as a block of its own colour.
    NoteRef *block(Canvas &c, int left, int top, int width, int height, const QColor &colour)
    {
        NoteRef *n = c.noteAt(left, top, width, height);
        n->setUseDefaultStyle(false);
        n->setBackgroundColor(new QColor(colour));
        return n;
    }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        com::vorlen::pinwell::ui::impexp::registerExportTo();
        com::vorlen::pinwell::ui::basic::registerMouseOverMain();
    }
    void init()
    {
        window = windowtest::openWindow();
        QVERIFY(window);
        questions.clear();
    }
    void cleanup() { windowtest::closeWindow(window); }

    // Built at start, the module stays and answers every menu item with its own question.
    void answersTheMenu()
    {
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(exportToModule);
        Canvas c;
        for (const char *menu : {"png", "jpg", "bmp", "png"})
            fire(menu);
        QCOMPARE(asked, QStringList({"file|选择文件||PNG (*.png)", "file|选择文件||JPG (*.jpg)",
                                     "file|选择文件||BMP (*.bmp)", "file|选择文件||PNG (*.png)"}));
        QVERIFY(exportToModule);
        // cancelled: nothing written
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void emptyDrawing()
    {
        Canvas c;
        background(c);
        answerPath = dir.filePath("empty.png");
        fire("png");
        QImage picture;
        QVERIFY(picture.loadFromData(filetesting::readAll(answerPath), "PNG"));
        QCOMPARE(picture.size(), QSize(201, 201));
        QCOMPARE(drawnArea(picture, Background), QRect());
        QCOMPARE(picture.pixel(100, 100) & 0xffffff, Background & 0xffffff);
        QCOMPARE(asked, QStringList{"file|选择文件||PNG (*.png)"});
    }

    // One selected note among others: only it, 100 from each edge of the picture.
    void selectedNoteOnly()
    {
        Canvas c;
        background(c);
        NoteRef *chosen = block(c, 10, 20, 100, 50, Qt::red);
        block(c, 150, 30, 60, 30, Qt::blue);   // inside the margin
        block(c, -40, -30, 30, 30, Qt::green); // above and left of it
        block(c, 2000, 1500, 80, 40, Qt::blue);
        windowtest::registerElements();
        com::vorlen::utils::selectElement(chosen);
        answerPath = dir.filePath("selected.png");
        fire("png");
        QImage picture;
        QVERIFY(picture.loadFromData(filetesting::readAll(answerPath), "PNG"));
        QCOMPARE(picture.size(), QSize(301, 251));
        const QRect drawn = drawnArea(picture, Background);
        // the note's block, its frame line at most a pixel beyond
        QVERIFY2(QRect(99, 99, 102, 52).contains(drawn) && drawn.contains(QRect(101, 101, 98, 48)),
                 qPrintable(QString("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        QCOMPARE(picture.pixel(103, 103) & 0xffffff, 0xff0000u);
        QCOMPARE(picture.pixel(196, 146) & 0xffffff, 0xff0000u);

        // without a selection the whole drawing, from (-40, -30) to (2080, 1540)
        com::vorlen::utils::deselectAll();
        answerPath = dir.filePath("all.png");
        fire("png");
        QImage all;
        QVERIFY(all.loadFromData(filetesting::readAll(answerPath), "PNG"));
        QCOMPARE(all.size(), QSize(2080 + 40 + 201, 1540 + 30 + 201));
        QCOMPARE(all.pixel(100 + 5, 100 + 5) & 0xffffff, 0x00ff00u);
        QCOMPARE(all.pixel(2000 + 140 + 5, 1500 + 130 + 5) & 0xffffff, 0x0000ffu);
    }

    // The exports picture the drawing, not what the canvas marks on it: with the pointer over a
    // note, which the canvas frames, the image export's picture and the outline exports' picture
    // of the canvas are what they are without it.
    void picturesCarryNoMarks_data()
    {
        QTest::addColumn<bool>("canvas");
        QTest::newRow("image export") << false;
        QTest::newRow("outline export") << true;
    }
    void picturesCarryNoMarks()
    {
        QFETCH(bool, canvas);
        using namespace com::vorlen::pinwell::ui::impexp;
        Canvas c;
        background(c);
        block(c, 10, 20, 100, 50, Qt::red);
        windowtest::registerElements();
        const int B = window->toolBarsHeight();
        setView(100, 50, B + 50);
        const auto picture = [&] {
            return canvas ? canvasPicture(window, window->width(), window->height()) : drawingPicture(window);
        };
        const QImage plain = picture();
        QVERIFY(!plain.isNull());
        windowtest::hoverAt(window, 100, B + 90);
        auto *hover = com::vorlen::pinwell::ui::basic::mouseOverMainState();
        QVERIFY(hover->hovering);
        const bool same = picture() == plain;
        com::vorlen::pinwell::ui::basic::loseHover(window);
        QVERIFY2(same, "the picture holds the hover mark");
    }

    // A selection shows the selected elements only: the border of a group of unselected notes
    // beside a selected shape stays out; the border of a group wholly selected comes along.
    void groupBorderOfTheSelection_data()
    {
        QTest::addColumn<bool>("groupSelected");
        QTest::newRow("only the shape") << false;
        QTest::newRow("the shape and the group") << true;
    }
    void groupBorderOfTheSelection()
    {
        QFETCH(bool, groupSelected);
        Canvas c;
        background(c);
        c.root->props()->setShowGroupBorder(true);
        c.root->props()->setBorderColor(new QColor(Qt::black));
        ShapeRef *shape = c.shapeAt(0, 0, 60, 40);
        shape->setUseDefaultStyle(false);
        shape->setBackgroundColor(new QColor(Qt::red));
        shape->setBorder(0);
        // the group's border runs 10 outside its notes: from x 90
        NoteRef *a = block(c, 100, 0, 30, 20, Qt::blue);
        NoteRef *b = block(c, 100, 30, 30, 20, Qt::blue);
        auto *group = c.attached(new Group());
        c.root->appendToGroupList(group);
        for (NoteRef *n : {a, b}) {
            group->appendToMemberList(n);
            n->setGrouped(true);
        }
        windowtest::registerElements();
        com::vorlen::utils::selectElement(shape);
        if (groupSelected) {
            com::vorlen::utils::selectElement(a);
            com::vorlen::utils::selectElement(b);
        }
        answerPath = dir.filePath("group.png");
        fire("png");
        QImage picture;
        QVERIFY(picture.loadFromData(filetesting::readAll(answerPath), "PNG"));
        // pixel (0, 0) is the document point (-100, -100)
        const QRect drawn = drawnArea(picture, Background);
        bool border = false;
        for (int y = 100; y < 150; ++y)
            border = border || (picture.pixel(190, y) & 0xffffff) != (Background & 0xffffff);
        QCOMPARE(border, groupSelected);
        if (!groupSelected) {
            QCOMPARE(picture.size(), QSize(261, 241));
            QVERIFY2(QRect(99, 99, 62, 42).contains(drawn),
                     qPrintable(QString("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        }
    }

    void formatOfTheMenuItem_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("png named .jpg") << "png" << "a.jpg" << "a.jpg";
        QTest::newRow("jpg named .png") << "jpg" << "b.png" << "b.png";
        QTest::newRow("bmp named .png") << "bmp" << "c.png" << "c.png";
        QTest::newRow("jpg without extension") << "jpg" << "d" << "d.jpg";
    }
    void formatOfTheMenuItem()
    {
        QFETCH(QString, menu);
        QFETCH(QString, name);
        QFETCH(QString, written);
        Canvas c;
        background(c);
        block(c, 0, 0, 40, 20, Qt::red);
        windowtest::registerElements();
        answerPath = dir.filePath(name);
        fire(menu);
        const QByteArray bytes = filetesting::readAll(dir.filePath(written));
        QCOMPARE(formatOf(bytes), menu);
        QImage picture;
        QVERIFY(picture.loadFromData(bytes, menu.toLatin1()));
        QCOMPARE(picture.size(), QSize(241, 221));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no such folder") << "folder";
        QTest::newRow("a file in the folder's place") << "file";
        QTest::newRow("full disk, earlier file kept") << "disk";
        QTest::newRow("read-only folder, earlier file kept") << "readonly";
    }
    void failures()
    {
        QFETCH(QString, failure);
        if (failure == "readonly" && geteuid() == 0)
            QSKIP("root writes into read-only folders; the full disk stands for it");
        Canvas c;
        background(c);
        block(c, 0, 0, 40, 20, Qt::red);
        windowtest::registerElements();
        QTemporaryDir folder;
        filetesting::writeAll(folder.filePath("blocker"), "x");
        QString path = folder.filePath("picture.png");
        if (failure == "folder")
            path = folder.filePath("missing/picture.png");
        else if (failure == "file")
            path = folder.filePath("blocker/picture.png");
        else
            filetesting::writeAll(path, "earlier");
        answerPath = path;
        QVERIFY(whileWritingFails(failure, folder.path(), 16, [&] { fire("png"); }));
        QCOMPARE(asked, QStringList({"file|选择文件||PNG (*.png)", SaveQuestions::saveFailed()}));
        if (failure == "disk" || failure == "readonly")
            QCOMPARE(filetesting::readAll(path), QByteArray("earlier"));
        else
            QVERIFY(!QFile::exists(path));
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("blocker");
        left.removeAll("picture.png");
        QCOMPARE(left, QStringList());
    }

    void drawingTooLarge_data()
    {
        QTest::addColumn<QPoint>("far");
        // more than 14 GB
        QTest::newRow("60,000 apart both ways") << QPoint(30000, 30000);
        // 100 MB, but wider than a painter draws
        QTest::newRow("40,000 wide") << QPoint(40000, -30000);
    }
    // Such a picture is not made: the export says so at once and asks for no file.
    void drawingTooLarge()
    {
        QFETCH(QPoint, far);
        Canvas c;
        background(c);
        block(c, -30000, -30000, 40, 20, Qt::red);
        block(c, far.x(), far.y(), 40, 20, Qt::red);
        windowtest::registerElements();
        answerPath = dir.filePath("large.png");
        fire("png");
        QCOMPARE(asked, QStringList{SaveQuestions::saveFailed()});
        QVERIFY(!QFile::exists(answerPath));
    }
};

QTEST_MAIN(TestExportTo)
#include "tst_exportto.moc"
