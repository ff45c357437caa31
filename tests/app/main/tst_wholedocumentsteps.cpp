// Steps that touch every element, in the program's window as main assembles it: a generated
// document (notes, markup notes, shapes, links with annotations, containers, groups, an outline)
// opened from its file, everything selected, then Delete, an arrow key with and without Control,
// or a drag of everything and its drop; Ctrl+Z gives back the document as its file held it (the
// bytes a save writes are the file's), and Ctrl+Y the step again (the same bytes as after the
// step). Then "新建" from the changed document leaves an empty one.
#include "assembledwindow.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/movenotescontext.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/modifyproperties.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/offthread.h"
#include "../../../bench/draftgen.h"

#include <QDragMoveEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;

namespace {

SingleDoc *document() { return SingleDocUtil::currentDocument(); }
SingleDocUtil *util() { return SingleDocUtil::instance(); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A drag that Qt would run: entered, moved and dropped at once.
std::function<void()> dragBody;
Qt::DropAction runDrag(QDrag *, Qt::DropActions, Qt::DropAction)
{
    if (dragBody)
        dragBody();
    return Qt::MoveAction;
}

} // namespace

class TestWholeDocumentSteps : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;

    QString file() const { return dir.filePath("whole.draft"); }
    QPoint origin() const { return QPoint(100, window->toolBarsHeight() + 200); }

    // What the event loop runs after an event, repaints included.
    void idle()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QCoreApplication::sendEvent(window.get(), &release);
        idle();
    }
    void send(QEvent *e)
    {
        QCoreApplication::sendEvent(window.get(), e);
        idle();
    }
    QByteArray saved(const QString &name)
    {
        const QString path = dir.filePath(name);
        return util()->save(path) ? bytesOf(path) : QByteArray("not saved");
    }
    int placed() { return document()->noteRefList()->count() + document()->shapeRefList()->count(); }

    // Everything selected dragged by the first note 30 units right and 20 down, and dropped.
    bool dragEverything()
    {
        const QPoint grip = origin() + QPoint(50, 25);
        const QPoint to = grip + QPoint(30, 20);
        QMouseEvent press(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        send(&press);
        QMimeData mime;
        bool entered = false;
        dragBody = [&] {
            QDragEnterEvent enter(grip, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            enter.ignore();
            send(&enter);
            entered = enter.isAccepted();
            QDragMoveEvent move(to, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            move.accept();
            send(&move);
            QDropEvent drop(to, Qt::MoveAction, &mime, Qt::NoButton, Qt::NoModifier);
            send(&drop);
        };
        setExecDragHook(&runDrag);
        QMouseEvent move(QEvent::MouseMove, grip + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        send(&move);
        setExecDragHook(nullptr);
        dragBody = nullptr;
        return entered && !ui::basic::moveNotesContext()->dragging;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        window = startAssembledWindow(dir.filePath("config.json"));
        window->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        setDialogAnswerHook([](const DialogRequest &) { return QVariant(1); });
        SingleDoc *root = draftgen::generate({300, 12, 200, 8, 20});
        root->props()->setCX(origin().x());
        root->props()->setCY(origin().y());
        root->props()->setZm(100);
        util()->discardTransaction();
        // the file as the program writes an opened document: the ids it reads are those it writes
        const QString generated = dir.filePath("generated.draft");
        QVERIFY(util()->save(generated));
        ui::framework::OnOpenDocAction::fire(window.get(), generated);
        idle();
        QVERIFY(util()->save(file()));
    }
    void cleanupTestCase()
    {
        setDialogAnswerHook(nullptr);
        stopAssembledWindow(window);
    }

    void undoGivesBackTheFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("Delete") << "delete";
        QTest::newRow("Right") << "right";
        QTest::newRow("Ctrl+Down") << "ctrl+down";
        QTest::newRow("a drag of everything") << "drag";
    }
    void undoGivesBackTheFile()
    {
        QFETCH(QString, step);
        ui::framework::OnOpenDocAction::fire(window.get(), file());
        idle();
        QCOMPARE(ConfigUtil::currentConfig()->props()->lastFile(), file());
        // no save before the step: what the step records must not renumber what its undo gives back
        const QByteArray original = bytesOf(file());
        const int nodes = placed();

        key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(document()->selectedRefList()->count(), document()->zOrderRefList()->count());
        const int top = document()->noteRefList()->at(0)->bound()->top;
        if (step == "delete") {
            key(Qt::Key_Delete);
            QCOMPARE(placed(), 0);
        } else if (step == "right") {
            key(Qt::Key_Right);
        } else if (step == "ctrl+down") {
            key(Qt::Key_Down, Qt::ControlModifier);
            QCOMPARE(document()->noteRefList()->at(0)->bound()->top, top + 10);
        } else {
            QVERIFY2(dragEverything(), "the drag did not run");
            QCOMPARE(document()->noteRefList()->at(0)->bound()->top, top + 20);
        }
        const QByteArray after = saved("after.draft");
        QVERIFY(after != original);

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(placed(), nodes);
        QCOMPARE(saved("undone.draft"), original);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(saved("redone.draft"), after);
        // and again: what the first undo and redo put back is taken and given back the same way
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved("undone twice.draft"), original);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(saved("redone twice.draft"), after);

        // "新建" from the changed document, "不保存" answered
        ui::framework::OnNewDocAction::fire(window.get());
        idle();
        QCOMPARE(document()->noteRefList()->count(), 0);
        QVERIFY(ConfigUtil::currentConfig()->props()->lastFile().isEmpty());
    }

    // Delete fits no note to its text that it goes on to remove (as their links go, the notes at
    // their ends were fitted, and the fitting recorded, one by one); a note that stays is fitted
    // once, in the same step.
    void deleteFitsOnlyWhatStays_data()
    {
        QTest::addColumn<bool>("everything");
        QTest::newRow("everything") << true;
        QTest::newRow("a note with links") << false;
    }
    void deleteFitsOnlyWhatStays()
    {
        QFETCH(bool, everything);
        ui::framework::OnOpenDocAction::fire(window.get(), file());
        idle();
        const QByteArray original = bytesOf(file());
        QCOMPARE(saved("opened.draft"), original);
        QSet<const NoteRef *> staying;
        if (everything) {
            key(Qt::Key_A, Qt::ControlModifier);
        } else {
            NoteRef *linked = nullptr;
            for (NoteRef *n : document()->noteRefList()->list()) {
                if (n->outGeList()->count() + n->inGeList()->count() >= 2) {
                    linked = n;
                    break;
                }
            }
            QVERIFY(linked);
            for (LinkRef *l : linked->outGeList()->list())
                staying << dynamic_cast<NoteRef *>(l->toNoteRef());
            for (LinkRef *l : linked->inGeList()->list())
                staying << dynamic_cast<NoteRef *>(l->fromNoteRef());
            staying.remove(nullptr);
            staying.remove(linked);
            QVERIFY(!staying.isEmpty());
            com::vorlen::utils::deselectAll();
            com::vorlen::utils::selectElement(linked);
            idle();
        }
        ui::basic::DataChangedCtx *ctx = ui::basic::dataChangedCtx();
        const auto measure = ctx->measure;
        QList<const NoteRef *> measured;
        ctx->measure = [&](NoteRef *note) {
            measured << note;
            measure(note);
        };
        key(Qt::Key_Delete);
        ctx->measure = measure;
        if (everything) {
            QCOMPARE(placed(), 0);
            QCOMPARE(measured.size(), 0);
        } else {
            QCOMPARE(QSet<const NoteRef *>(measured.cbegin(), measured.cend()), staying);
            QCOMPARE(measured.size(), staying.size());
        }
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved("undone.draft"), original);
    }

    // A replaced document and its history are freed off the window's thread while the window goes
    // on: documents opened, changed (their history holding removed elements, and elements put
    // back) and replaced by "新建" or another open one after another, without waiting. What
    // watched an element of a replaced document sees it gone at once; every document opened is
    // its file's.
    void documentsReplacedOneAfterAnother()
    {
        const QString large = dir.filePath("large.draft");
        {
            SingleDoc *root = draftgen::generate({2000, 20, 1500, 10, 50});
            root->props()->setCX(origin().x());
            root->props()->setCY(origin().y());
            root->props()->setZm(100);
            util()->discardTransaction();
            const QString generated = dir.filePath("large-generated.draft");
            QVERIFY(util()->save(generated));
            ui::framework::OnOpenDocAction::fire(window.get(), generated);
            idle();
            QVERIFY(util()->save(large));
        }
        const QByteArray largeBytes = bytesOf(large);
        const QByteArray smallBytes = bytesOf(file());
        for (int round = 0; round < 6; ++round) {
            const QString path = round % 3 == 2 ? file() : large;
            ui::framework::OnOpenDocAction::fire(window.get(), path);
            QCOMPARE(ConfigUtil::currentConfig()->props()->lastFile(), path);
            QCOMPARE(saved("opened.draft"), path == large ? largeBytes : smallBytes);
            QPointer<NoteRef> watched = document()->noteRefList()->at(0);
            QPointer<SingleDoc> root = document();
            // an element held in an element's own box, not in a list
            QPointer<SingleDocProps> props = document()->props();
            key(Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Delete);
            QCOMPARE(placed(), 0);
            if (round % 2) {
                // the removed elements put back, the removal waiting for a redo
                key(Qt::Key_Z, Qt::ControlModifier);
                // watched afresh: a removed element is gone for whoever watched it
                watched = document()->noteRefList()->at(0);
                key(Qt::Key_A, Qt::ControlModifier);
                key(Qt::Key_Right);
            }
            if (round % 3 == 0) {
                ui::framework::OnNewDocAction::fire(window.get());
                QCOMPARE(document()->noteRefList()->count(), 0);
            }
            // no idle time in between: the next open follows at once
            if (round % 3 != 0) {
                ui::framework::OnOpenDocAction::fire(window.get(), file());
                QCOMPARE(document()->noteRefList()->count(), 300);
            }
            QVERIFY(watched.isNull());
            QVERIFY(root.isNull());
            QVERIFY(props.isNull());
        }
        idle();
        waitForOffWindowThreadWork();
        ui::framework::OnOpenDocAction::fire(window.get(), large);
        idle();
        QCOMPARE(saved("last.draft"), largeBytes);
    }
};

QTEST_MAIN(TestWholeDocumentSteps)
#include "tst_wholedocumentsteps.moc"
