// The shape library window: the folder tree (folders first, by name, case-sensitive, no hidden
// ones, no endless links), the icon list of the chosen folder (any-case "*.svg", newest first),
// the chosen icon's text, "删除", a shape dropped on the window saved under the typed name, and
// files from anywhere: an icon naming a pipe or a malformed one neither hangs nor crashes.
#include "tools/library/iconselector.h"
#include "shell/ui/helpers.h"
#include "canvas/canvastest.h"

#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMenu>
#include <QAction>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace canvastest;

namespace {

// The two texts differ so that a test can tell which file was read: SvgB is the newer icon in the
// fixture, and SvgA later serves as the changed shape when a save overwrites its file.
const char *const SvgA = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
const char *const SvgB = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><circle cx=\"5\" cy=\"5\" r=\"5\"/></svg>";

// Writes the file and dates it `ageSeconds` back, which is how the tests fix a newest-first order
// without waiting. The flush has to come before setFileTime: bytes still buffered would go out on
// close and set the modification time to now again. False on a failed open, a short write or a
// failed flush.
bool writeFile(const QString &path, const QByteArray &bytes, int ageSeconds = 0)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
    return f.setFileTime(when, QFileDevice::FileModificationTime);
}

// An unreadable file and an empty one both give an empty array, so callers compare against text
// that is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The column 0 texts directly under `parent`, in the model's order; a null model gives an empty
// list.
QStringList rows(QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int i = 0; model && i < model->rowCount(parent); ++i)
        out << model->index(i, 0, parent).data().toString();
    return out;
}

// "root[A[B] Z a2]": the folder tree as the window shows it.
QString tree(QAbstractItemModel *model, const QModelIndex &at)
{
    // Each child is rendered by the same function before its parent, so B under A gives "A[B]" and
    // a childless folder only its name. Nothing limits the depth: it ends because the model does.
    QStringList inside;
    for (int i = 0; i < model->rowCount(at); ++i)
        inside << tree(model, model->index(i, 0, at));
    const QString name = at.data().toString();
    return inside.isEmpty() ? name : name + "[" + inside.join(' ') + "]";
}

} // namespace

// Each test, and each data row, gets its own library folder and configuration from init(), builds
// its own window on them, and has its dialogs answered by the hook set in initTestCase(). The hook
// reads `typedName` and counts in `asked`, so a test sets the name before it drops and reads the
// count afterwards.
class TestIconSelector : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString lib;
    // Null and empty differ: null cancels the question, while empty answers it with no text.
    QString typedName; // what the name question is answered with; "<default>" for its own text
    int asked = 0;
    int libraries = 0;

    QStringList icons(IconSelector &s) { return rows(s.iconListView()->model()); }
    // Walks down by name from the top row, which is the library folder itself, so an empty path
    // gives the root. A name not found gives an invalid index.
    QModelIndex treeIndex(IconSelector &s, const QStringList &path)
    {
        QAbstractItemModel *m = s.form()->tvClass->model();
        QModelIndex at = m->index(0, 0);
        for (const QString &name : path) {
            const int row = rows(m, at).indexOf(name);
            if (row < 0)
                return QModelIndex();
            at = m->index(row, 0, at);
        }
        return at;
    }
    // The drop carries empty mime data: what gets saved has to come from the canvas selection, not
    // from the event. Both events are sent synchronously, so the locals outlive their handling.
    void drop(IconSelector &s)
    {
        QMimeData data;
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&s, &enter);
        // On failure this leaves only drop(); the calling test is marked failed but runs on.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&s, &dropped);
    }
    QStringList savedSvgFiles() const
    {
        // QDir matches name filters without regard to case, so "b.SVG" would be found too and a
        // test counting saved files has to remove it first. The lookahead drops exactly "a.svg"; a
        // name such as "ba.svg" would stay.
        return QDir(lib).entryList({"*.svg"}, QDir::Files, QDir::Name).filter(QRegularExpression("^(?!a\\.svg$)"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Counts every request, whatever its kind, before deciding on the answer. A question with
        // another title or label gets the same invalid QVariant as a cancelled one, so changed
        // wording shows up as a file that is not written.
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            ++asked;
            if (r.kind != DialogRequest::InputText)
                return QVariant();
            if (r.title != "输入文件名" || r.text != "文件名")
                return QVariant();
            if (typedName == "<default>")
                return r.value;
            return typedName.isNull() ? QVariant() : QVariant(typedName);
        });
    }
    // The hook captures `this`, so it is removed before the test object goes away.
    void cleanupTestCase() { setDialogAnswerHook(nullptr); }
    void init()
    {
        configtest::freshConfig();
        // The temporary folder is shared by the whole run; the counter gives lib1, lib2 and so on,
        // so files left by one test never show in the next.
        lib = dir.filePath(QString("lib%1").arg(++libraries));
        // "Z" and "a2" tell the sort orders apart: case-sensitive puts Z before a2,
        // case-insensitive would put it after.
        QVERIFY(QDir().mkpath(lib + "/A/B") && QDir().mkpath(lib + "/Z") && QDir().mkpath(lib + "/a2")
                && QDir().mkpath(lib + "/.hidden"));
        // a.svg is 100 seconds old and b.SVG 10, so newest first gives b, a, the reverse of the
        // order by name. c.txt is newer than both and would come first if the suffix were not
        // checked.
        QVERIFY(writeFile(lib + "/a.svg", SvgA, 100));
        QVERIFY(writeFile(lib + "/b.SVG", SvgB, 10));
        QVERIFY(writeFile(lib + "/c.txt", "text", 0));
        QVERIFY(writeFile(lib + "/A/B/d.svg", SvgA));
        QVERIFY(writeFile(lib + "/.hidden/e.svg", SvgA));
        // a link back to the library inside it
        QVERIFY(QFile::link(lib, lib + "/A/up"));
        view()->setSvgLibPath(lib);
        typedName = "<default>";
        asked = 0;
    }

    void form()
    {
        IconSelector s;
        QCOMPARE(s.windowTitle(), QString("图形库"));
        QCOMPARE(s.size(), QSize(615, 418));
        QCOMPARE(s.form()->pbDir->text(), QString("路径"));
        QCOMPARE(s.form()->pbTree->text(), QString("分类目录"));
        QCOMPARE(s.form()->pbList->text(), QString("svg图形列表"));
        QCOMPARE(s.form()->tvClass->toolTip(), QString("双击选择"));
        QCOMPARE(s.iconListView()->toolTip(), QString("拖动到主窗口客户区创建图形"));
        QCOMPARE(s.iconListView()->viewMode(), QListView::IconMode);
        QCOMPARE(s.iconListView()->iconSize(), QSize(100, 100));
        QCOMPARE(s.iconListView()->gridSize(), QSize(100, 130));
        // The list is only a source of drags; with its own drops off, a shape dropped over it goes
        // to the window, which accepts them.
        QVERIFY(s.iconListView()->dragEnabled() && !s.iconListView()->acceptDrops());
        QVERIFY(s.acceptDrops());
        QCOMPARE(s.iconMenu()->actions().size(), 1);
        QCOMPARE(s.iconMenu()->actions().first()->text(), QString("删除"));
        s.show();
        QVERIFY(s.form()->tvClass->isVisible() && !s.iconListView()->isVisible());
        QTest::mouseClick(s.form()->pbList, Qt::LeftButton);
        QVERIFY(!s.form()->tvClass->isVisible() && s.iconListView()->isVisible());
        QTest::mouseClick(s.form()->pbTree, Qt::LeftButton);
        QVERIFY(s.form()->tvClass->isVisible() && !s.iconListView()->isVisible());
        // closing hides it; it stays for the next show
        s.close();
        QTRY_VERIFY(!s.isVisible());
    }

    void libraryListed()
    {
        IconSelector s;
        s.loadLibrary();
        QAbstractItemModel *m = s.form()->tvClass->model();
        // The root row shows the full library path. Neither ".hidden" nor the link "up" may
        // appear, and following "up" would nest the library in itself.
        QCOMPARE(tree(m, m->index(0, 0)), lib + "[A[B] Z a2]");
        QCOMPARE(s.form()->tvClass->currentIndex(), m->index(0, 0));
        QCOMPARE(icons(s), QStringList({"b.SVG", "a.svg"}));
        // Loading selects a folder but no icon, and without a current icon the text is empty.
        QVERIFY(s.currentSvg().isEmpty());
        s.iconListView()->setCurrentIndex(s.iconListView()->model()->index(0, 0));
        QCOMPARE(s.currentSvg(), QString(SvgB));
        s.iconListView()->setCurrentIndex(s.iconListView()->model()->index(1, 0));
        QCOMPARE(s.currentSvg(), QString(SvgA));
    }

    void folderChosenInTheTree_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("A/B") << QStringList{"A", "B"} << "/A/B" << QStringList{"d.svg"};
        // A holds only a folder and a link, so its list is empty: icons of subfolders are not
        // gathered into it.
        QTest::newRow("A") << QStringList{"A"} << "/A" << QStringList();
        QTest::newRow("root") << QStringList() << "" << QStringList{"b.SVG", "a.svg"};
    }
    void folderChosenInTheTree()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, folder);
        QFETCH(QStringList, listed);
        IconSelector s;
        s.loadLibrary();
        s.show();
        // somewhere else first, so that the root goes back to the library
        s.on_tvClass_doubleClicked(treeIndex(s, {"Z"}));
        // Z has no icons, so the empty list shows that the earlier rows were replaced and not
        // added to.
        QCOMPARE(icons(s), QStringList());
        const QModelIndex at = treeIndex(s, path);
        QVERIFY(at.isValid());
        s.on_tvClass_doubleClicked(at);
        QCOMPARE(s.currentFolder(), lib + folder);
        QCOMPARE(icons(s), listed);
        QVERIFY(!s.form()->tvClass->isVisible() && s.iconListView()->isVisible());
    }

    void workingFolderLibrary()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(lib));
        view()->setSvgLibPath(".");
        IconSelector s;
        s.loadLibrary();
        // Put back before the comparisons, since a failed one returns at once and would leave the
        // later tests in the library folder.
        QDir::setCurrent(before);
        QCOMPARE(rows(s.form()->tvClass->model()), QStringList{"."});
        QCOMPARE(icons(s), QStringList({"b.SVG", "a.svg"}));
    }

    void resizeReadsTheFolderAgain()
    {
        IconSelector s;
        s.loadLibrary();
        QVERIFY(writeFile(lib + "/new.svg", SvgA));
        // The new file alone does not change the list; the count stays 2 until the resize is
        // handled.
        QCOMPARE(icons(s).size(), 2);
        // The window is still hidden, so its resize event arrives with show(), hence the waiting
        // comparison below.
        s.resize(700, 500);
        s.show();
        QTRY_COMPARE(icons(s), QStringList({"new.svg", "b.SVG", "a.svg"}));
    }

    void pathButton_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void pathButton()
    {
        QFETCH(bool, chosen);
        IconSelector s;
        s.loadLibrary();
        QString caption;
        QString start;
        // Replaces the shared hook with one that holds references to this function's locals.
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            caption = r.title;
            start = r.value;
            return chosen ? lib + "/A/B" : QString();
        });
        QTest::mouseClick(s.form()->pbDir, Qt::LeftButton);
        // Called directly to put the shared hook back. It must happen before the first comparison:
        // a failed one returns and would leave a hook pointing at dead locals.
        initTestCase();
        QCOMPARE(caption, QString("Open Directory"));
        QCOMPARE(start, lib);
        // A cancelled question has to leave the setting, the icons and the tree root as they were.
        QCOMPARE(view()->svgLibPath(), chosen ? lib + "/A/B" : lib);
        QCOMPARE(icons(s), chosen ? QStringList{"d.svg"} : QStringList({"b.SVG", "a.svg"}));
        QCOMPARE(rows(s.form()->tvClass->model()), QStringList{chosen ? lib + "/A/B" : lib});
    }

    void deleteIcon()
    {
        IconSelector s;
        s.loadLibrary();
        // No icon is current yet, so this call must delete nothing.
        s.deleteIcon();
        QCOMPARE(icons(s), QStringList({"b.SVG", "a.svg"}));
        s.iconListView()->setCurrentIndex(s.iconListView()->model()->index(0, 0));
        s.iconMenu()->actions().first()->trigger();
        QVERIFY(!QFile::exists(lib + "/b.SVG"));
        QCOMPARE(icons(s), QStringList{"a.svg"});
        // Deleting asks no question through the dialog hook.
        QCOMPARE(asked, 0);
    }

    void shapeDroppedOnTheWindow_data()
    {
        QTest::addColumn<QString>("selection"); // s: shape with SVG, e: shape without, n: note
        QTest::addColumn<QString>("typed");     // null: cancelled
        QTest::addColumn<QString>("written");   // the file written; "<time>" 14 digits; empty: none
        QTest::addColumn<int>("questions");
        QTest::newRow("one shape, default name") << "s" << "<default>" << "<time>" << 1;
        QTest::newRow("one shape, typed name") << "s" << "图 1" << "图 1.svg" << 1;
        QTest::newRow("cancelled") << "s" << QString() << "" << 1;
        QTest::newRow("empty name") << "s" << "" << "" << 1;
        QTest::newRow("a slash") << "s" << "../x" << "" << 1;
        QTest::newRow("dot") << "s" << "." << "" << 1;
        QTest::newRow("dot dot") << "s" << ".." << "" << 1;
        // Anything but exactly one shape with SVG is turned down before the name is asked for,
        // hence 0 questions here and in the rows below; a bad name is refused after the question,
        // hence 1 above.
        QTest::newRow("two shapes") << "ss" << "<default>" << "" << 0;
        QTest::newRow("one note") << "n" << "<default>" << "" << 0;
        QTest::newRow("a shape without SVG") << "e" << "<default>" << "" << 0;
    }
    void shapeDroppedOnTheWindow()
    {
        QFETCH(QString, selection);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, questions);
        // savedSvgFiles() would count b.SVG as a saved file.
        QVERIFY(QFile::remove(lib + "/b.SVG"));
        Canvas c; // a fresh configuration too
        // Set again because the canvas has just replaced the configuration that init() prepared.
        view()->setSvgLibPath(lib);
        for (int i = 0; i < selection.size(); ++i) {
            GraphicElement *e = nullptr;
            if (selection[i] == 'n') {
                e = c.noteAt(i * 100, 0, 50, 50, "n");
            } else {
                ShapeRef *r = c.shapeAt(i * 100, 0, 50, 50);
                if (selection[i] == 's')
                    r->shape()->setSvg(QString::fromUtf8(SvgB) + "<!-- 图 -->");
                e = r;
            }
            // The selection is kept in two places, the root's list and the element's own flag, and
            // both are set.
            c.root->appendToSelectedRefList(e);
            e->setSelected(true);
        }
        IconSelector s;
        s.loadLibrary();
        s.on_tvClass_doubleClicked(treeIndex(s, {}));
        typedName = typed;
        drop(s);
        QCOMPARE(asked, questions);
        const QStringList files = savedSvgFiles();
        if (written.isEmpty()) {
            QCOMPARE(files, QStringList());
            QCOMPARE(icons(s), QStringList{"a.svg"});
            return;
        }
        QCOMPARE(files.size(), 1);
        if (written == "<time>")
            QVERIFY2(QRegularExpression("^\\d{14}\\.svg$").match(files.first()).hasMatch(), qPrintable(files.first()));
        else
            QCOMPARE(files.first(), written);
        // The comment in the shape's SVG holds a non-ASCII character, so this also checks that the
        // file is written as UTF-8.
        QCOMPARE(readFile(lib + "/" + files.first()), (QString::fromUtf8(SvgB) + "<!-- 图 -->").toUtf8());
        // The file just written is newer than a.svg, so it comes first.
        QCOMPARE(icons(s), QStringList({files.first(), "a.svg"}));
        // the same name again overwrites
        static_cast<ShapeRef *>(c.root->selectedRefList()->list().first())->shape()->setSvg(SvgA);
        // The base name is typed back, "图 1" for "图 1.svg", so the second save hits the same file;
        // a default name taken from the time could be another one by now.
        typedName = QFileInfo(files.first()).completeBaseName();
        drop(s);
        QCOMPARE(savedSvgFiles(), files);
        QCOMPARE(readFile(lib + "/" + files.first()), QByteArray(SvgA));
    }

    // Files from anywhere: an icon naming a pipe outside the folder is drawn without reading it, a
    // pipe named like an icon is not listed, a malformed file gives an empty icon.
    void hostileFiles()
    {
        QTemporaryDir outside;
        const QByteArray fifo = outside.filePath("pipe").toLocal8Bit();
        // Opening a pipe to read blocks until a writer comes, and none ever does here, so a
        // renderer that followed the image link would hang the test.
        QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
        QVERIFY(mkfifo((lib + "/pipe.svg").toLocal8Bit().constData(), 0600) == 0);
        const QByteArray image = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                 "width=\"10\" height=\"10\"><image width=\"10\" height=\"10\" xlink:href=\""
                                 + fifo + "\"/><rect width=\"4\" height=\"4\" fill=\"blue\"/></svg>";
        // Ages 5 and 6 put image.svg and broken.svg ahead of b.SVG at 10, which fixes them as rows
        // 0 and 1 for the checks below.
        QVERIFY(writeFile(lib + "/image.svg", image, 5));
        QVERIFY(writeFile(lib + "/broken.svg", "<svg><rect", 6));
        IconSelector s;
        s.loadLibrary();
        QCOMPARE(icons(s), QStringList({"image.svg", "broken.svg", "b.SVG", "a.svg"}));
        // no reader has the pipe open: a writer that does not wait is refused
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        // Copied at once, since close() may overwrite errno.
        const int error = errno;
        if (writer >= 0)
            ::close(writer);
        QCOMPARE(writer, -1);
        // ENXIO is what a non-blocking open for writing gives when no reader has the pipe open;
        // another error would prove nothing about readers.
        QCOMPARE(error, ENXIO);
        QAbstractItemModel *m = s.iconListView()->model();
        const QImage drawn = m->index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(100, 100).toImage();
        // The blue square covers 4 of 10 units, so 40 of 100 pixels, and (10, 10) lies inside it:
        // the rest of the file is drawn although its image is not loaded.
        QCOMPARE(drawn.pixelColor(10, 10), QColor(Qt::blue));
        const QImage empty = m->index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(100, 100).toImage();
        QCOMPARE(empty.pixelColor(50, 50).alpha(), 0);
        s.iconListView()->setCurrentIndex(m->index(0, 0));
        // The text is handed out unchanged, with the link to the pipe still in it.
        QCOMPARE(s.currentSvg(), QString::fromUtf8(image));
    }
};

QTEST_MAIN(TestIconSelector)
#include "tst_iconselector.moc"
