// The outline window on a real (offscreen) main window: its form and menu, the first fill of a
// new document, one table of edits over a small outline (adding, renaming, deleting, moving by the
// tree's own drag, topics made by dropping the canvas selection, searching) with the tree and the
// document compared after each and after one undo, the view a double-click shows, and questions
// during which an undo takes the element away.
#include "shell/ui/customtreeview.h"
#include "shell/ui/helpers.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/viewtransform.h"
#include "canvas/windowtest.h"
#include "canvas/canvastest.h"
#include "tools/outline/classifytreeeditor.h"
#include "outlinerows.h"

#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

using namespace canvastest;
using com::vorlen::pinwell::ui::framework::FunctionCheck;

namespace {

// The outline of every row: the root "大纲" holding t1 (on note 甲), t2 (on note 乙), t3 (on
// shape S) and an opened folder D with t4 (on note 丙) and an empty folder E. Besides, a shape S2
// and a note 丁 that no topic shows yet.
struct Outline : Canvas {
    // Filled by folder() and topic() under the name shown in the outline, so a second entity of
    // the same name would replace the first here. Looking up a name that was not entered gives a
    // null pointer.
    QMap<QString, AbstractTopic *> named;
    // The canvas elements by a short key, which for the shapes is not a text they show. Drops and
    // selections in the tests name elements by these keys.
    QMap<QString, GeNode *> placed;
    TopicFolder *rootFolder = nullptr;

    // Elements come first because topic() looks them up in `placed`; the folders come before what
    // is filed in them. The order of the calls is the order of the entries, and `Initial` has to
    // spell the same outline.
    Outline()
    {
        placed["甲"] = noteAt(0, 0, 80, 40, QString::fromUtf8("甲"));
        placed["乙"] = noteAt(200, 0, 80, 40, QString::fromUtf8("乙"));
        placed["丙"] = noteAt(0, 200, 80, 40, QString::fromUtf8("丙"));
        // The odd width matters to the offset tests: in whole numbers the centre is 100 + 81 / 2 =
        // 140, not 140.5. The two-line text shows what name a note is offered when it is dropped
        // on the tree.
        placed["丁"] = noteAt(100, 40, 81, 30, QString::fromUtf8("丁\n第二行"));
        placed["S"] = shapeAt(300, 300, 60, 60);
        placed["S2"] = shapeAt(400, 100, 40, 20);
        windowtest::registerElements();
        // The root is filed in no folder, so it adds a folder to the counts but no entry. It
        // becomes the document's outline through setRootTopic() on the next line.
        rootFolder = folder(QString::fromUtf8("大纲"), nullptr);
        root->setRootTopic(rootFolder);
        // Folders are opened so that their rows are laid out. pointOf() needs a visible row, and a
        // row below a closed folder has no rectangle to aim at.
        rootFolder->setExpanded(true);
        topic("t1", "甲", rootFolder);
        topic("t2", "乙", rootFolder);
        topic("t3", "S", rootFolder);
        TopicFolder *d = folder("D", rootFolder);
        d->setExpanded(true);
        topic("t4", "丙", d);
        folder("E", d)->setExpanded(true);
        // What was built stays in the document; its recording goes. Together with the cleared
        // history this makes undoSteps() start at 0, so a test counts just the steps of its own
        // edit.
        util.discardTransaction();
        util.clearHistory();
    }
    // Makes a folder and, when `in` is given, files it there as the last entry. Being in the
    // document and being filed are separate things: a folder without an entry still counts in the
    // document's folder list.
    TopicFolder *folder(const QString &name, TopicFolder *in)
    {
        TopicFolder *f = util.createTopicFolder(nullptr);
        f->setTopicName(name);
        if (in)
            util.createTopicRef(in, f);
        named[name] = f;
        return f;
    }
    // `on` is a UTF-8 key of `placed` and has to be there already. An unknown key would give a
    // null element, and so a topic on nothing, which the outline does not show as a row.
    Topic *topic(const QString &name, const char *on, TopicFolder *in)
    {
        Topic *t = util.createTopic(nullptr, placed[QString::fromUtf8(on)]);
        t->setTopicName(name);
        util.createTopicRef(in, t);
        named[name] = t;
        return t;
    }
    // "大纲[t1 t2 t3 D[t4 E[]]]" as the document holds it; a folder met again by its name only.
    static QString text(AbstractTopic *e, QSet<AbstractTopic *> &seen)
    {
        // An entry may point nowhere; it is written as "null" so that its place among the others
        // can still be compared.
        if (!e)
            return "null";
        // `seen` is shared by the whole walk and nothing is taken out of it, so a folder is
        // written in full once and by its name afterwards. With D holding E and itself, and E
        // holding D, the text is D[t4 E[D] D]. This also keeps a chain of folders filed twice from
        // doubling at each level.
        if (e->typeCode() != TypeTopicFolder || seen.contains(e))
            return e->topicName();
        // Entered before its entries are walked; otherwise a folder that holds itself would
        // recurse without end.
        seen.insert(e);
        QStringList inside;
        for (TopicRef *ref : static_cast<TopicFolder *>(e)->subTopicList()->list())
            inside << text(ref->topic(), seen);
        // The brackets are written for an empty folder too, which tells E[] from a topic named E.
        return e->topicName() + "[" + inside.join(' ') + "]";
    }
    QString text() const
    {
        QSet<AbstractTopic *> seen;
        return text(root->rootTopic(), seen);
    }
    // Goes through the document's folder list rather than down from the root, so entries left
    // behind in a folder that is no longer filed anywhere are counted as well.
    int entries() const
    {
        int n = 0;
        for (TopicFolder *f : root->topicFolderList()->list())
            n += f->subTopicList()->list().size();
        return n;
    }
    // "topics/folders/entries", what the document's lists hold.
    QString counts() const
    {
        return QString("%1/%2/%3").arg(root->topicList()->list().size()).arg(root->topicFolderList()->list().size()).arg(entries());
    }
};

// The text of the outline as the Outline constructor builds it, with no current row marked. Tests
// compare with it after an undo, so it has to change together with that constructor.
const char *const Initial = "大纲[t1 t2 t3 D[t4 E[]]]";

} // namespace

// Each test gets a new window and editor from init(), builds a document, and calls
// rebuildOutline() to fill the rows from it. It then acts through the editor's methods or through
// events sent to the tree, and compares two texts of the same form: treeText() for the rows and
// Outline::text() for the document. Questions and drags do not block, because two hooks answer
// them and run the callbacks below in the middle of the operation.
class TestClassifyTreeEditor : public QObject {
    Q_OBJECT

    windowtest::FrameParts parts;
    MainWindow *window = nullptr;
    // Created on `window` and deleted before it in cleanup().
    ClassifyTreeEditor *editor = nullptr;
    // What the questions asked, and what they answer (an invalid answer cancels).
    QStringList asked;
    // Read after `whileAsking` has run. init() makes it invalid, so a test that sets nothing
    // cancels its questions.
    QVariant answer;
    std::function<void()> whileAsking;
    // Sent while the tree's own drag runs.
    std::function<void()> whileDragging;
    // Counted by the drag hook and set to 0 by init(). dragRow() uses it to stop moving the mouse
    // once the tree has started its drag.
    int dragRuns = 0;

    CustomTreeView *tree() const { return editor->tree(); }
    QStandardItemModel *model() const { return editor->model(); }

    // The tree as the rows show it, the current row marked with "*".
    QString treeText(const QModelIndex &index = QModelIndex()) const
    {
        // An invalid index stands for the whole tree, which should have the root as its one top
        // row. With another number of rows the text is "rows 0", "rows 2" and so on, which matches
        // no expected outline and shows the count in the failure.
        if (!index.isValid())
            return model()->rowCount() == 1 ? treeText(model()->index(0, 0)) : QString("rows %1").arg(model()->rowCount());
        QString s = index.data().toString();
        // The mark stands before the brackets, as in D*[t4 E[]], so removing "*" from a tree text
        // gives the document text.
        if (index == tree()->currentIndex())
            s += "*";
        // Decided by the element, not by whether the row has children, so an empty folder shows
        // its brackets here as it does in the document text.
        if (isFolderRow(index)) {
            QStringList inside;
            for (int r = 0; r < model()->rowCount(index); ++r)
                inside << treeText(model()->index(r, 0, index));
            s += "[" + inside.join(' ') + "]";
        }
        return s;
    }
    bool isFolderRow(const QModelIndex &index) const
    {
        // A row may yield no element; it then counts as no folder.
        AbstractTopic *e = editor->elementAt(index);
        return e && e->typeCode() == TypeTopicFolder;
    }
    QModelIndex row(const QString &name) const { return rowNamed(model(), name); }
    // A failed check leaves this helper, not the test that called it; the test goes on with its
    // next line. The same holds for the checks in dropOn() and dragRow().
    void makeCurrent(const QString &name)
    {
        const QModelIndex at = row(name);
        QVERIFY2(at.isValid(), qPrintable(name));
        tree()->setCurrentIndex(at);
        // The tree's current row and the editor's current element have to agree, since the
        // operations work on the element.
        QCOMPARE(editor->currentElement() ? editor->currentElement()->topicName() : QString(), name);
    }
    // The point of a row where the tree reads the position (0 before, 1 onto, 2 after).
    QPoint pointOf(const QString &name, int position) const
    {
        // The rectangle is in the viewport's coordinates and is empty for a row that is not laid
        // out, so the window is shown and the folders above the row are open before this is used.
        const QRect r = tree()->visualRect(row(name));
        // For a row 20 high starting at y 40 these are 40, 49 and 59; bottom() is the last line
        // still inside the row, so "after" does not slip into the next one.
        const int y = position == 0 ? r.top() : position == 1 ? r.center().y() : r.bottom();
        return QPoint(r.left() + 20, y);
    }
    // A drag arriving over the row and dropped there, as Qt delivers it to the tree's viewport.
    void dropOn(const QString &name, int position)
    {
        // Left empty on purpose of the checks: what gets dropped is found from the canvas
        // selection or from the tree's own running drag, not from the data carried.
        QMimeData data;
        const QPoint at = pointOf(name, position);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts as ignored, so the check after delivery sees an acceptance that was given by the
        // tree.
        enter.ignore();
        QCoreApplication::sendEvent(tree()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &move);
        // The position is read during the move, before the drop. When it is not the wanted one the
        // check returns here and no drop is sent, so the document is not changed at a wrong place.
        QCOMPARE(tree()->dropPosition, position);
        // No button is held any more, because letting go is what makes the drop.
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &drop);
    }
    void mouseOnTree(QEvent::Type type, const QPoint &p, Qt::MouseButtons held)
    {
        // Qt gives a move no button of its own, only the held ones. For a press or release `held`
        // is the state after it: the left button after a press, nothing after a release.
        QMouseEvent e(type, p, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &e);
    }
    // A double-click on the row as Qt delivers one: press, release, double-click, release.
    void doubleClick(const QString &name)
    {
        const QPoint at = pointOf(name, 1);
        mouseOnTree(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouseOnTree(QEvent::MouseButtonRelease, at, Qt::NoButton);
        mouseOnTree(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        mouseOnTree(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // The user's drag of a row onto another: pressed on it, moved until the tree starts its drag,
    // dropped over the other row.
    void dragRow(const QString &name, const QString &onto, int position)
    {
        const QPoint from = pointOf(name, 1);
        mouseOnTree(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The drag hook calls this from within the mouse move that starts the drag, so the drop
        // reaches the tree while it still treats the drag as its own.
        whileDragging = [&] { dropOn(onto, position); };
        // One move may just put the view into its dragging state, with a later one starting the
        // drag, hence up to three. With a start distance of 10 they lie 20, 40 and 60 below the
        // press. The loop needs `dragRuns` at 0, as init() leaves it, so a test calls dragRow()
        // once.
        for (int step = 1; step <= 3 && dragRuns == 0; ++step)
            mouseOnTree(QEvent::MouseMove, from + QPoint(0, step * 2 * QApplication::startDragDistance()), Qt::LeftButton);
        // The callback refers to this call's own arguments and must not outlive it.
        whileDragging = nullptr;
        mouseOnTree(QEvent::MouseButtonRelease, from, Qt::NoButton);
        QCOMPARE(dragRuns, 1);
        // The mark of a running own drag has to be gone by now, or a later drop from the canvas
        // could not be told from a moved row.
        QVERIFY(!tree()->internalDrag);
    }
    // An element is selected in two places, the root's list and its own flag; both are set to
    // match a selection made on the canvas. The names have to be keys of `placed`.
    void select(Outline &o, const QStringList &names)
    {
        for (const QString &n : names) {
            o.root->appendToSelectedRefList(o.placed[n]);
            o.placed[n]->setSelected(true);
        }
    }
    // Counts closed steps. Changes recorded in a transaction that is still open do not show here,
    // so tests that expect nothing recorded also look at the current transaction.
    int undoSteps() const { return SingleDocUtil::instance()->undoList.size(); }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        // Stands in for the dialogs. The question is noted as title|text|initial value, where a
        // question without an initial value ends in a bar.
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            asked << QString("%1|%2|%3").arg(r.title, r.text, r.value);
            // Runs while the operation that asked is still waiting for its answer, which lets a
            // test change the document under it.
            if (whileAsking)
                whileAsking();
            return answer;
        });
        setExecDragHook([this](QDrag *drag, Qt::DropActions actions, Qt::DropAction preferred) {
            ++dragRuns;
            if (!drag->mimeData() || !actions.testFlag(Qt::MoveAction) || preferred != Qt::MoveAction)
                asked << "unexpected drag";
            if (whileDragging)
                whileDragging();
            // Returned even when a drop took place, so a row that ends up elsewhere was moved by
            // the tree's handling of the drop and not in response to the result of the drag.
            return Qt::IgnoreAction;
        });
    }
    void cleanupTestCase()
    {
        // Both hooks hold a pointer to this test object, so they are taken out before it goes.
        setDialogAnswerHook(nullptr);
        setExecDragHook(nullptr);
    }
    // Runs before each data row as well, so rows share neither editor nor noted questions. The
    // document does not exist yet at this point; that is why the tests call rebuildOutline() after
    // building theirs.
    void init()
    {
        window = windowtest::openWindow();
        QVERIFY(window);
        editor = new ClassifyTreeEditor(window);
        asked.clear();
        answer = QVariant();
        whileAsking = nullptr;
        dragRuns = 0;
    }
    void cleanup()
    {
        delete editor;
        editor = nullptr;
        // This state is shared by the whole process. QtTest calls cleanup() after a failed test
        // too, so a canvas drag begun by one test does not reach into the next.
        FunctionCheck::endFunction();
        com::vorlen::pinwell::ui::basic::moveNotesContext()->dragging = false;
        windowtest::closeWindow(window);
    }

    void form()
    {
        QCOMPARE(editor->windowTitle(), QString("分类大纲"));
        QCOMPARE(editor->size(), QSize(551, 397));
        QVERIFY(editor->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(tree()->objectName(), QString("tvClass"));
        QCOMPARE(editor->findField()->objectName(), QString("leFind"));
        QCOMPARE(tree()->toolTip(), QString("拖动图元到树中"));
        QCOMPARE(tree()->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(tree()->isHeaderHidden());
        // Names are not edited in the row; a rename goes through a question, where escapes are
        // resolved.
        QCOMPARE(tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tree()->selectionMode(), QAbstractItemView::SingleSelection);
        // Both directions are needed: rows are dragged within the tree, and canvas elements are
        // dropped onto it.
        QCOMPARE(tree()->dragDropMode(), QAbstractItemView::DragDrop);
        QCOMPARE(tree()->defaultDropAction(), Qt::MoveAction);
        QVERIFY(tree()->expandsOnDoubleClick());
        QVERIFY(tree()->dragEnabled());
        // the find field above the tree, both filling the window's width
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(editor->findField()->geometry().bottom() < tree()->geometry().top());
        QCOMPARE(tree()->width(), editor->width());
        QStringList entries;
        for (QAction *a : editor->contextMenu()->actions())
            entries << (a->isSeparator() ? "|" : a->text());
        QCOMPARE(entries.join(','), QString("增加目录,更名,删除,|,导出(GIF),导出网页(html)"));
        for (QAction *a : editor->contextMenu()->actions())
            QVERIFY(a->shortcut().isEmpty());
    }

    void fadesWhileInactive()
    {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // the window keeps its opacity in eight bits
        QApplication::setActiveWindow(editor);
        // Activation arrives through events, so the value is waited for instead of read once.
        QTRY_VERIFY(qAbs(editor->windowOpacity() - 1.0) < 0.01);
        QApplication::setActiveWindow(window);
        // In eight bits one half becomes 127/255 or 128/255, about 0.498 or 0.502, which is why
        // the check allows 0.01.
        QTRY_VERIFY(qAbs(editor->windowOpacity() - 0.5) < 0.01);
    }

    void newDocumentGetsItsRoot()
    {
        // A plain canvas without the Outline's folders, so the first fill has to make the root
        // itself.
        Canvas c;
        QVERIFY(!c.root->rootTopic());
        editor->rebuildOutline();
        QCOMPARE(treeText(), QString("大纲*[]"));
        QVERIFY(c.root->rootTopic());
        QCOMPARE(c.root->topicFolderList()->list(), QVector<TopicFolder *>{c.root->rootTopic()});
        // recorded, and left for the next step to close
        QCOMPARE(undoSteps(), 0);
        // The new root sits in the open transaction. That keeps opening the outline from being an
        // undo step of its own.
        QVERIFY(!c.util.currentTransaction()->operationSet->operations.isEmpty());
        // a second fill finds it
        editor->rebuildOutline();
        // The count of folders would be 2 if filling made a root without looking for one first.
        QCOMPARE(c.root->topicFolderList()->list().size(), 1);
        QCOMPARE(treeText(), QString("大纲*[]"));
    }

    void menuShowsAtThePointer()
    {
        Outline o;
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        const QPoint at = pointOf("t2", 1);
        // The signal carries a point in the viewport's coordinates, which is what pointOf() gives.
        emit tree()->customContextMenuRequested(at);
        QTRY_VERIFY(editor->contextMenu()->isVisible());
        editor->contextMenu()->hide();
    }

    // Each row: the current row, what is done, the answer to the question, the outline after it
    // (tree, current marked), and whether it made an undo step, after which one undo restores
    // the outline.
    void edits_data()
    {
        QTest::addColumn<QString>("current");
        // Words parted by a space: "move ROW POSITION", "drop ELEMENTS ROW POSITION" with the
        // elements parted by commas or "-" for none, and "find TEXT", where the text is all that
        // follows the first space. Positions are those of pointOf().
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("step");
        const QVariant none;
        QTest::newRow("a folder while a topic is current goes right after it")
            << "t2" << "add" << QVariant("新") << "大纲[t1 t2 新*[] t3 D[t4 E[]]]" << true;
        QTest::newRow("a folder while a folder is current goes inside it")
            << "D" << "add" << QVariant("新") << "大纲[t1 t2 t3 D[t4 E[] 新*[]]]" << true;
        QTest::newRow("a folder while the root is current goes last in it")
            << "大纲" << "add" << QVariant("新") << "大纲[t1 t2 t3 D[t4 E[]] 新*[]]" << true;
        QTest::newRow("after a topic inside a folder")
            << "t4" << "add" << QVariant("新") << "大纲[t1 t2 t3 D[t4 新*[] E[]]]" << true;
        QTest::newRow("a cancelled folder") << "t2" << "add" << none << "大纲[t1 t2* t3 D[t4 E[]]]" << false;
        // An empty name is a valid answer, unlike a cancelled question, but has the same effect.
        QTest::newRow("an empty name") << "t2" << "add" << QVariant("") << "大纲[t1 t2* t3 D[t4 E[]]]" << false;
        QTest::newRow("a rename") << "t3" << "rename" << QVariant("三") << "大纲[t1 t2 三* D[t4 E[]]]" << true;
        // The reply holds a backslash and a t, four characters in all, while the expected name
        // holds a real tab: the rename resolves the escape.
        QTest::newRow("a rename with escapes") << "D" << "rename" << QVariant("a\\tb") << "大纲[t1 t2 t3 a\tb*[t4 E[]]]" << true;
        QTest::newRow("a cancelled rename") << "t3" << "rename" << none << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        // The current row moves to the entry before the deleted one, here from D to t3.
        QTest::newRow("deleting a folder takes what is below it") << "D" << "delete" << QVariant(true) << "大纲[t1 t2 t3*]" << true;
        // With no entry before it, the one that follows becomes current.
        QTest::newRow("deleting the first entry") << "t1" << "delete" << QVariant(true) << "大纲[t2* t3 D[t4 E[]]]" << true;
        // E has t4 before it in D, so t4 becomes current and D stays with that one entry.
        QTest::newRow("deleting a folder's only entry") << "E" << "delete" << QVariant(true) << "大纲[t1 t2 t3 D[t4*]]" << true;
        QTest::newRow("deleting answered no") << "D" << "delete" << QVariant(false) << "大纲[t1 t2 t3 D*[t4 E[]]]" << false;
        QTest::newRow("the root is never deleted") << "大纲" << "delete" << QVariant(true) << "大纲*[t1 t2 t3 D[t4 E[]]]" << false;
        // Taking t1 out first shifts t2 from place 1 to 0, so "after t2" has to end at place 1,
        // not 2. The next row reaches the same outline from "before t3".
        QTest::newRow("the first after the second") << "t1" << "move t2 2" << none << "大纲[t2 t1* t3 D[t4 E[]]]" << true;
        QTest::newRow("the first before the third") << "t1" << "move t3 0" << none << "大纲[t2 t1* t3 D[t4 E[]]]" << true;
        QTest::newRow("the third before the first") << "t3" << "move t1 0" << none << "大纲[t3* t1 t2 D[t4 E[]]]" << true;
        QTest::newRow("onto a topic: after it") << "t1" << "move t3 1" << none << "大纲[t2 t3 t1* D[t4 E[]]]" << true;
        QTest::newRow("onto a folder: into it") << "t1" << "move E 1" << none << "大纲[t2 t3 D[t4 E[t1*]]]" << true;
        QTest::newRow("after a folder: beside it") << "t1" << "move E 2" << none << "大纲[t2 t3 D[t4 E[] t1*]]" << true;
        // The root has nothing beside it, so even its upper edge means into it, at the end.
        QTest::newRow("onto the root: last in it") << "t4" << "move 大纲 0" << none << "大纲[t1 t2 t3 D[E[]] t4*]" << true;
        QTest::newRow("a folder with its entries") << "D" << "move t1 0" << none << "大纲[D*[t4 E[]] t1 t2 t3]" << true;
        // Before t2 is where t1 already stands. The drop is taken but must not leave an undo step
        // that changes nothing.
        QTest::newRow("where it already is") << "t1" << "move t2 0" << none << "大纲[t1* t2 t3 D[t4 E[]]]" << false;
        // This row and the next two would file D somewhere below itself, directly, in its
        // sub-folder, or beside an entry it holds; the outline would then have a loop and lose its
        // link to the root.
        QTest::newRow("not into itself") << "D" << "move D 1" << none << "大纲[t1 t2 t3 D*[t4 E[]]]" << false;
        QTest::newRow("not into its own sub-folder") << "D" << "move E 1" << none << "大纲[t1 t2 t3 D*[t4 E[]]]" << false;
        QTest::newRow("not beside its own entry") << "D" << "move t4 2" << none << "大纲[t1 t2 t3 D*[t4 E[]]]" << false;
        QTest::newRow("never the root") << "大纲" << "move t2 2" << none << "大纲*[t1 t2 t3 D[t4 E[]]]" << false;
        QTest::newRow("a shape dropped onto a topic: after it")
            << "t3" << "drop S2 t1 1" << QVariant("图形") << "大纲[t1 图形* t2 t3 D[t4 E[]]]" << true;
        QTest::newRow("a note dropped before a topic")
            << "t3" << "drop 丁 t2 0" << QVariant("丁") << "大纲[t1 丁* t2 t3 D[t4 E[]]]" << true;
        QTest::newRow("a note dropped after a topic in a folder")
            << "t3" << "drop 丁 t4 2" << QVariant("丁") << "大纲[t1 t2 t3 D[t4 丁* E[]]]" << true;
        QTest::newRow("onto a folder: into it")
            << "t3" << "drop 丁 D 1" << QVariant("丁") << "大纲[t1 t2 t3 D[t4 E[] 丁*]]" << true;
        QTest::newRow("before a folder: beside it")
            << "t3" << "drop 丁 D 0" << QVariant("丁") << "大纲[t1 t2 t3 丁* D[t4 E[]]]" << true;
        QTest::newRow("onto the root, before it: last in it")
            << "t3" << "drop 丁 大纲 0" << QVariant("丁") << "大纲[t1 t2 t3 D[t4 E[]] 丁*]" << true;
        // A topic stands on one element, so a selection of two makes none, although the reply
        // would have supplied a name.
        QTest::newRow("two selected: nothing") << "t3" << "drop 丁,S2 t1 1" << QVariant("x") << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        QTest::newRow("nothing selected: nothing") << "t3" << "drop - t1 1" << QVariant("x") << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        QTest::newRow("a cancelled name: nothing") << "t3" << "drop S2 t1 1" << none << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        QTest::newRow("a search whose only match is its start stays")
            << "t2" << "find t2" << none << "大纲[t1 t2* t3 D[t4 E[]]]" << false;
        // The text is one space, which is trimmed to nothing. Each name contains the empty text,
        // so the search stops at the entry after the start, t3.
        QTest::newRow("a blank find text moves to the next entry")
            << "t2" << "find  " << none << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        // The search begins after the current row and matches parts of names, so "t" leads from t1
        // to t2.
        QTest::newRow("the next match in pre-order") << "t1" << "find t" << none << "大纲[t1 t2* t3 D[t4 E[]]]" << false;
        // D does not contain "t", so the search goes past it to its first entry.
        QTest::newRow("into a folder") << "t3" << "find t" << none << "大纲[t1 t2 t3 D[t4* E[]]]" << false;
        // E is the last row in pre-order; the search goes on from the top and takes t1.
        QTest::newRow("wrapping past the last entry") << "E" << "find t1" << none << "大纲[t1* t2 t3 D[t4 E[]]]" << false;
        QTest::newRow("trimmed") << "t1" << "find  t3 " << none << "大纲[t1 t2 t3* D[t4 E[]]]" << false;
        QTest::newRow("case-sensitive") << "t1" << "find T3" << none << "大纲[t1* t2 t3 D[t4 E[]]]" << false;
        QTest::newRow("from the root, a match") << "大纲" << "find E" << none << "大纲[t1 t2 t3 D[t4 E*[]]]" << false;
        QTest::newRow("from the root, no match ends") << "大纲" << "find x" << none << "大纲*[t1 t2 t3 D[t4 E[]]]" << false;
        QTest::newRow("the root itself is not found again") << "t1" << "find 大纲" << none << "大纲[t1* t2 t3 D[t4 E[]]]" << false;
    }
    void edits()
    {
        QFETCH(QString, current);
        QFETCH(QString, action);
        QFETCH(QVariant, reply);
        QFETCH(QString, expected);
        QFETCH(bool, step);
        Outline o;
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        makeCurrent(current);
        // For the untouched outline this is 4/3/6: four topics, the folders 大纲, D and E, four
        // entries in the root and two in D. Deleting D takes one topic, two folders and three
        // entries, which leaves 3/1/3.
        const QString before = o.counts();
        answer = reply;
        const QStringList words = action.split(' ');
        const QString verb = words.first();
        if (verb == "add") {
            editor->addFolder();
        } else if (verb == "rename") {
            editor->renameItem();
        } else if (verb == "delete") {
            editor->deleteItem();
        } else if (verb == "move") {
            dragRow(current, words[1], words[2].toInt());
        } else if (verb == "drop") {
            if (words[1] != "-")
                select(o, words[1].split(','));
            dropOn(words[2], words[3].toInt());
        } else if (verb == "find") {
            // Taken from the action itself and not from `words`, because the blanks around the
            // text are part of what is tested.
            editor->findField()->setText(action.mid(5));
        }
        QCOMPARE(treeText(), expected);
        QString document = expected;
        QCOMPARE(o.text(), document.remove('*'));
        // An edit has to close exactly one step, however many changes it recorded, so that one
        // undo takes it back whole.
        QCOMPARE(undoSteps(), step ? 1 : 0);

        if (verb == "delete" && current != "大纲")
            QCOMPARE(asked, QStringList{"提示|你要删除: " + current + " ?|"});
        if (verb == "delete" && step && current == "D")
            QCOMPARE(o.counts(), QString("3/1/3")); // t4, D, E and the three entries of and below D went
        if (verb == "drop" && step) {
            // A shape has no text to offer as a name, so it is offered 图形 followed by its id; a
            // note offers its text, line break included.
            const QString shape = QString::number(SingleDocUtil::instance()->context->idOf(o.placed["S2"]));
            const QString initial = words[1] == "S2" ? "图形" + shape : QString::fromUtf8("丁\n第二行");
            QCOMPARE(asked, QStringList{"输入文件名|文件名|" + initial});
            // The new topic is the current row after the drop, which is how it is found here.
            auto *made = dynamic_cast<Topic *>(editor->currentElement());
            QVERIFY(made);
            QCOMPARE(made->geRef(), o.placed[words[1]]);
            QCOMPARE(made->zoom(), view()->zoom());
        }
        if (verb == "add" && reply.isValid())
            QCOMPARE(asked, QStringList{"输入大纲目录名|目录名|新目录"});
        if (verb == "rename")
            QCOMPARE(asked, QStringList{"更改名称|新名称|" + current});

        if (step) {
            SingleDocUtil::instance()->undo();
            // The undo changes the document; the rows are filled again from it before the next
            // check.
            editor->rebuildOutline();
            QCOMPARE(o.text(), QString(Initial));
            // The text shows what can be reached from the root. The counts also catch topics,
            // folders or entries that an undo left in the document's lists.
            QCOMPARE(o.counts(), before);
        }
    }

    // The topic made from a drop keeps the view: zoom, and the offset of the window's middle from
    // the element's centre; a double-click, after the view moved, shows that view again.
    void dropThenShow_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("centerX");
        QTest::addColumn<int>("centerY");
        QTest::newRow("1:1") << 100 << 0 << 0;
        QTest::newRow("zoomed in, panned") << 150 << -300 << 120;
        QTest::newRow("zoomed out, panned") << 40 << 900 << -250;
    }
    void dropThenShow()
    {
        QFETCH(int, zoom);
        QFETCH(int, centerX);
        QFETCH(int, centerY);
        Outline o;
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Set before the drop, since the topic takes its zoom and offset from the view at that
        // moment.
        setView(zoom, centerX, centerY);
        select(o, {"丁"});
        answer = "丁";
        dropOn("t1", 2);
        auto *made = dynamic_cast<Topic *>(editor->currentElement());
        QVERIFY(made);
        // the bound (100, 40, 81, 30) has its centre at (140, 55)
        const int W = window->width(), H = window->height();
        QCOMPARE(made->zoom(), zoom);
        // If the window's middle lies over document x 200, the offset is 200 - 140 = 60; showing
        // the topic later puts 140 + 60 = 200 back into the middle.
        QCOMPARE(made->deltaX(), com::vorlen::utils::screenToDocumentXRounded(W / 2) - 140);
        QCOMPARE(made->deltaY(), com::vorlen::utils::screenToDocumentYRounded(H / 2) - 55);

        // Far off and, in two of the data rows, at another zoom, so the checks below cannot pass
        // on a view that simply stayed where it was.
        setView(100, 5000, -7000);
        doubleClick("丁");
        QCOMPARE(view()->zoom(), zoom);
        // the element's centre plus the offset is in the window's middle
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenX(140 + made->deltaX()) - W * 0.5) < 1);
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenY(55 + made->deltaY()) - H * 0.5) < 1);
        // which is the view the topic was made in, up to the rounding of the offset
        const double s = com::vorlen::utils::currentScale();
        // The offset is kept in whole document units and so may be off by half a unit, which is s
        // / 2 on the screen. At a scale of 1.5 the limit is 0.75 + 1 = 1.75.
        QVERIFY2(qAbs(view()->centerX() - centerX) <= s / 2 + 1, qPrintable(viewText()));
        QVERIFY2(qAbs(view()->centerY() - centerY) <= s / 2 + 1, qPrintable(viewText()));
    }

    void doubleClickShowsTheTopicsView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("moves");
        QTest::newRow("a topic on a note") << "t1" << true;
        QTest::newRow("a topic on a shape") << "t3" << true;
        QTest::newRow("a folder") << "E" << false;
    }
    void doubleClickShowsTheTopicsView()
    {
        QFETCH(QString, name);
        QFETCH(bool, moves);
        Outline o;
        // t1 and t3 get different offsets and zooms, so showing the wrong topic's view would be
        // noticed.
        auto *t1 = static_cast<Topic *>(o.named["t1"]);
        t1->setDeltaX(7);
        t1->setDeltaY(-5);
        t1->setZoom(120);
        auto *t3 = static_cast<Topic *>(o.named["t3"]);
        t3->setDeltaX(-40);
        t3->setDeltaY(0);
        t3->setZoom(80);
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        setView(170, -1234, 567);
        doubleClick(name);
        if (!moves) {
            // A double-click on a folder is for opening and closing it; zoom and centre stay as
            // set above.
            QCOMPARE(viewText(), QString("170 -1234 567"));
            return;
        }
        auto *t = static_cast<Topic *>(o.named[name]);
        const Rect *b = static_cast<GeNode *>(t->geRef())->bound();
        // For t1 on 甲 this is (40 + 7, 20 - 5) = (47, 15), and for t3 on S it is (330 - 40, 330 +
        // 0) = (290, 330).
        const double x = b->left + b->width / 2 + t->deltaX(), y = b->top + b->height / 2 + t->deltaY();
        QCOMPARE(view()->zoom(), t->zoom());
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenX(x) - window->width() * 0.5) < 1);
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenY(y) - window->height() * 0.5) < 1);
    }

    // A drop that ends a move drag of the canvas: the canvas must not move its elements after it.
    void aCanvasDragEndsAtTheDrop()
    {
        Outline o;
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        select(o, {"S2"});
        // Together with the flag on the next line this is the state of a canvas in the middle of
        // moving its elements.
        FunctionCheck::beginFunction();
        com::vorlen::pinwell::ui::basic::moveNotesContext()->dragging = true;
        answer = "形";
        dropOn("t1", 1);
        // The drop has to end the canvas's running function itself; the topic is still made, as
        // the text below shows.
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(o.text(), QString("大纲[t1 形 t2 t3 D[t4 E[]]]"));
    }

    void expandingWritesTheFolder()
    {
        Outline o;
        auto *d = static_cast<TopicFolder *>(o.named["D"]);
        // Closed in the document before the fill, so the closed row shows that filling reads the
        // folder's state.
        d->setExpanded(false);
        editor->rebuildOutline();
        QVERIFY(!tree()->isExpanded(row("D")));
        QVERIFY(tree()->isExpanded(row("大纲")) == o.rootFolder->expanded());
        tree()->expand(row("D"));
        QVERIFY(d->expanded());
        tree()->collapse(row("D"));
        QVERIFY(!d->expanded());
        // not saved, so not an undo step either
        QCOMPARE(undoSteps(), 0);
        // An empty open transaction as well as no closed step: otherwise the change of state would
        // slip into the next edit's undo.
        QVERIFY(SingleDocUtil::instance()->currentTransaction()->operationSet->operations.isEmpty());
        // The other direction again, document to tree, now from closed to open.
        d->setExpanded(true);
        editor->rebuildOutline();
        QVERIFY(tree()->isExpanded(row("D")));
    }

    void iconsByKind()
    {
        Outline o;
        editor->rebuildOutline();
        const auto picture = [&](const QString &name) {
            return row(name).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
        };
        const QImage dir(":/cursor/icon/pwDir.png"), note(":/cursor/icon/pwNote.png"), shape(":/cursor/icon/pwShape.png");
        // A picture missing from the resources loads as a null image, and null images are equal to
        // each other, so this has to be ruled out before comparing.
        QVERIFY(!dir.isNull() && !note.isNull() && !shape.isNull());
        QVERIFY(dir != note && note != shape && dir != shape);
        // QImage's comparison also looks at the pixel format, so the file's picture is brought to
        // the format the icon was rendered in.
        QCOMPARE(picture("大纲"), dir.convertToFormat(picture("大纲").format()));
        QCOMPARE(picture("E"), dir.convertToFormat(picture("E").format()));
        QCOMPARE(picture("t1"), note.convertToFormat(picture("t1").format()));
        QCOMPARE(picture("t3"), shape.convertToFormat(picture("t3").format()));
        // each row holds its element
        AbstractTopic *t1 = o.named["t1"];
        // The row carries the element's address as a number, not a reference that keeps it alive.
        // Rows therefore have to be filled again after elements are deleted.
        QCOMPARE(row("t1").data(Qt::UserRole + 1).toULongLong(), quint64(reinterpret_cast<quintptr>(t1)));
        QCOMPARE(editor->elementAt(row("t1")), t1);
    }

    // What a file may hold: a topic on nothing or on a link shows no row; a folder that holds
    // itself is shown once; an entry pointing nowhere is skipped.
    void damagedOutlines()
    {
        Outline o;
        auto *d = static_cast<TopicFolder *>(o.named["D"]);
        auto *e = static_cast<TopicFolder *>(o.named["E"]);
        // Two loops: D and E hold each other, and on the next line D holds itself. Filling has to
        // end and show D at its first place alone.
        o.util.createTopicRef(e, d); // E holds D, which holds E
        o.util.createTopicRef(d, d);
        Topic *loose = o.util.createTopic(nullptr, nullptr);
        loose->setTopicName("loose");
        o.util.createTopicRef(o.rootFolder, loose);
        o.util.createTopicRef(o.rootFolder, nullptr);
        o.util.createTopicRef(o.rootFolder, d); // D filed a second time
        // a chain of folders, each filed twice in the one before: 2^30 rows if each were shown
        // wherever it is filed
        TopicFolder *chain = o.folder("c0", o.rootFolder);
        for (int i = 1; i <= 30; ++i) {
            TopicFolder *next = o.folder(QString("c%1").arg(i), chain);
            // folder() has already filed `next` once in `chain`; this is the second entry.
            o.util.createTopicRef(chain, next);
            chain = next;
        }
        o.util.discardTransaction();
        editor->rebuildOutline();
        // Built from the inside out: c30[], then c29[c30[]], up to c0 around the whole, with each
        // folder appearing once.
        QString chained = "c30[]";
        for (int i = 29; i >= 0; --i)
            chained = QString("c%1[%2]").arg(i).arg(chained);
        // Rows and entries now differ in number: the root shows 5 rows for 8 entries, since loose,
        // the null entry and the second D have none. The row of c0 is at place 4 while its entry
        // is at place 7, so a row number cannot serve as the place of an entry.
        QCOMPARE(treeText(), QString("大纲[t1 t2 t3 D[t4 E[]] %1]").arg(chained));
        // the rows still name the right entries: a folder added after t3 lands after t3
        makeCurrent("t3");
        answer = "新";
        editor->addFolder();
        QCOMPARE(treeText(), QString("大纲[t1 t2 t3 新*[] D[t4 E[]] %1]").arg(chained));
        // Only the beginning is compared; it reaches past the hidden entries, which have to keep
        // their order and places.
        QVERIFY(o.text().startsWith("大纲[t1 t2 t3 新[] D[t4 E[D] D] loose null D c0["));
        // and t4 dragged after the second showing of nothing: the rows still name their entries
        makeCurrent("t4");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        dragRow("t4", "t1", 2);
        QVERIFY(o.text().startsWith("大纲[t1 t4 t2 t3 新[] D[E[D] D] loose null D c0["));
    }

    // Each row: an operation whose question an undo answers first, taking away the topic the
    // operation works on; optionally the rows are refilled too. Nothing may follow a freed
    // element, and nothing changes.
    void undoDuringTheQuestion_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refill");
        // Makes eight data rows, four operations with and without refilled rows. Without the
        // refill the rows still carry the address of the deleted topic when the operation goes on.
        for (const char *op : {"rename", "add", "delete", "drop"}) {
            QTest::newRow(QByteArray(op) + ", rows kept") << op << false;
            QTest::newRow(QByteArray(op) + ", rows refilled") << op << true;
        }
    }
    void undoDuringTheQuestion()
    {
        QFETCH(QString, operation);
        QFETCH(bool, refill);
        Outline o;
        // a late topic, its creation the last undo step
        Topic *late = o.util.createTopic(nullptr, o.placed["丙"]);
        late->modifyTopicName("late");
        o.util.createTopicRef(o.rootFolder, late);
        // Puts creation, name and entry into one step, so the single undo during the question
        // removes the topic entirely.
        o.util.commit();
        editor->rebuildOutline();
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        makeCurrent("late");
        // Becomes null when the topic is deleted, which shows that it really went. The plain
        // pointer `late` must not be followed after that.
        QPointer<Topic> watched = late;
        whileAsking = [&] {
            o.util.undo();
            if (refill)
                editor->rebuildOutline();
        };
        // A confirming answer in each case, so it is the vanished topic that has to stop the
        // operation and not a cancelled question.
        answer = operation == "delete" ? QVariant(true) : QVariant("新名");
        if (operation == "rename")
            editor->renameItem();
        else if (operation == "add")
            editor->addFolder();
        else if (operation == "delete")
            editor->deleteItem();
        else {
            // The drop needs one selected element to get as far as its question.
            select(o, {"S2"});
            dropOn("late", 1);
        }
        whileAsking = nullptr;
        QCOMPARE(asked.size(), 1);
        QVERIFY(!watched);
        QCOMPARE(o.text(), QString(Initial));
        QCOMPARE(undoSteps(), 0);
        // The undone step can still be redone, and no step was closed after it: the operation
        // ended without recording an edit of its own.
        QCOMPARE(SingleDocUtil::instance()->redoList.size(), 1);
        editor->rebuildOutline();
        // Which row is current after the refill is left open, so the mark is removed before
        // comparing.
        QCOMPARE(treeText().remove('*'), QString(Initial));
    }
};

QTEST_MAIN(TestClassifyTreeEditor)
#include "tst_classifytreeeditor.moc"
