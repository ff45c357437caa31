// Running a note as a script: only the first selected element, and only a note; an edit in place
// is ended before the text is read; a result text becomes a new note below the script note,
// placed by the document's font and padding in the view of the moment the note is made.
#include "scripttest.h"

#include "canvas/canvastest.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "tools/script/runscript.h"

#include <QFontMetrics>
#include <QtTest>

using namespace canvastest;
using namespace scripttest;
using com::vorlen::pinwell::ui::crud::OnFinishEditNote;
using com::vorlen::pinwell::ui::crud::OnNewNote;
using com::vorlen::utils::GU;
using com::vorlen::utils::makeLoop;

namespace {

const QString cjkFamily = QStringLiteral("Noto Sans CJK SC");

struct Script : Canvas {
    NoteRef *first;
    NoteRef *second;
    ShapeRef *shape;
    Script()
    {
        first = noteAt(100, 50, 80, 30, "first()");
        second = noteAt(300, 50, 80, 30, "second()");
        shape = shapeAt(0, 0, 10, 10);
        root->props()->setEdgeWidth(4);
        root->props()->setFontName(cjkFamily);
        root->props()->setFontSize(12);
        // Zoom 100 with the view's centre at 10, 20, which is where the 132,128 of the first data
        // row starts from.
        setView(100, 10, 20);
    }
    // Updates both the document's selection list and the element's own flag. The order of the
    // calls is the order of selection, which decides what counts as first.
    void select(GraphicElement *e)
    {
        root->appendToSelectedRefList(e);
        e->setSelected(true);
    }
};

} // namespace

class TestRunScript : public QObject {
    Q_OBJECT
    MainWindow *m_window = nullptr;
    QStringList m_log;
    QVector<GU *> m_listeners;
    QString m_result;
    // Called by the runner after logging and before it returns, so a test can change the document
    // in the middle of a run.
    std::function<void()> m_duringRun;

    void runFirstSelected()
    {
        OnRunScript::fire(m_window);
    }

private slots:
    void initTestCase()
    {
        using namespace com::vorlen::pinwell::ui::run::script;
        QVERIFY(!runScriptModule);
        // Registering alone makes no module; it appears when AppStart fires, as the checks on both
        // sides show.
        registerRunScript();
        QVERIFY(!runScriptModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(runScriptModule);

        m_window = new MainWindow;
        // The casts give both entries the same type, which a braced list in a range-for needs.
        for (GU *unit : {static_cast<GU *>(makeLoop(OnFinishEditNote::create([this](MainWindow *w) {
                             m_log << QString("finish %1").arg(w == m_window);
                         }))),
                         static_cast<GU *>(makeLoop(OnNewNote::create(
                             [this](MainWindow *w, double x, double y, bool point, QString text, bool keep) {
                                 m_log << QString("new %1 %2,%3 %4 %5 %6")
                                              .arg(w == m_window)
                                              .arg(x)
                                              .arg(y)
                                              .arg(point)
                                              .arg(text)
                                              .arg(keep);
                             })))}) {
            unit->start();
            m_listeners << unit;
        }
        setScriptRunner([this](const QString &text) {
            m_log << "run " + text;
            if (m_duringRun)
                m_duringRun();
            return m_result;
        });
    }

    void cleanupTestCase()
    {
        // The runner captures this test object, so it is taken out before the object goes.
        setScriptRunner(nullptr);
        for (GU *unit : m_listeners)
            com::vorlen::utils::deleteFlow(unit);
        delete m_window;
    }

    void init()
    {
        m_log.clear();
        m_result = "r";
        m_duringRun = nullptr;
    }

    void theRunIsTheFlowsOwn()
    {
        // Still there after a run: the module waits for the action for good.
        Script s;
        // Nothing is selected, so the action finds no note and the log stays empty.
        runFirstSelected();
        QVERIFY(com::vorlen::pinwell::ui::run::script::runScriptModule);
        QVERIFY(m_log.isEmpty());
    }

    void onlyTheFirstSelectedNoteRuns()
    {
        Script s;
        s.select(s.second);
        s.select(s.first);
        runFirstSelected();
        // The second note was selected first, so it runs although it comes later in the document.
        QCOMPARE(m_log, QStringList{"run second()"});
        QCoreApplication::processEvents();
        // Letting events through adds "finish" and "new" to the "run" entry, three in all, and
        // keeps them out of the next test's log.
        QCOMPARE(m_log.size(), 3);
    }

    void aShapeFirstRunsNothing()
    {
        Script s;
        s.select(s.shape);
        s.select(s.first);
        runFirstSelected();
        QCoreApplication::processEvents();
        QVERIFY(m_log.isEmpty());
    }

    void theNewNoteBelowTheScriptNote_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("made");
        // (100 + 36 / 2 + 4, 50 + 28 + 30) = (122, 108), drawn at centre + scale x point.
        QTest::newRow("1:1") << 100 << "new 1 132,128 0 r 0";
        // Zoom 200 draws at ten times the size: 10 + 10 x 122 = 1230 and 20 + 10 x 108 = 1100. At
        // zoom 100 it is 10 + 122 = 132 and 20 + 108 = 128.
        QTest::newRow("10:1") << 200 << "new 1 1230,1100 0 r 0";
    }
    void theNewNoteBelowTheScriptNote()
    {
        QFETCH(int, zoom);
        QFETCH(QString, made);
        Script s;
        const QFontMetrics metrics([] {
            QFont f(cjkFamily);
            f.setPixelSize(12);
            return f;
        }());
        // Three characters of 12 pixels each. The expected places rest on this width, so a missing
        // font fails here and not in the coordinates.
        QCOMPARE(com::vorlen::utils::textWidth(&metrics, "新记录"), 36);
        s.select(s.first);
        runFirstSelected();
        QCOMPARE(m_log, QStringList{"run first()"});
        // Made later, in the view of that moment.
        setView(zoom, 10, 20);
        // Runs the event loop until the log matches or the wait times out.
        QTRY_COMPARE(m_log, (QStringList{"run first()", "finish 1", made}));
    }

    void anEditInPlaceEndsBeforeTheRun()
    {
        Script s;
        s.select(s.first);
        s.root->setEditingNoteRef(s.first);
        // The editor commits its text when it hears the end.
        m_listeners << makeLoop(OnFinishEditNote::create([&s](MainWindow *) {
            // The event comes again when the new note is made; by then no note is being edited and
            // there is nothing to commit.
            if (s.root->editingNoteRef()) {
                s.root->editingNoteRef()->note()->setText("edited()");
                s.root->setEditingNoteRef(nullptr);
            }
        }));
        m_listeners.last()->start();
        runFirstSelected();
        QCOMPARE(m_log, (QStringList{"finish 1", "run edited()"}));
        // The listener holds a reference to s, so it must go before s does; takeLast() also keeps
        // cleanupTestCase() from deleting it twice.
        com::vorlen::utils::deleteFlow(m_listeners.takeLast());
        QCoreApplication::processEvents();
    }

    void anEmptyResultMakesNoNote()
    {
        Script s;
        s.select(s.first);
        m_result.clear();
        runFirstSelected();
        QCoreApplication::processEvents();
        QCOMPARE(m_log, QStringList{"run first()"});
    }

    void aDocumentChangedDuringTheRunMakesNoNote()
    {
        Script s;
        s.select(s.first);
        // Another document was opened meanwhile.
        m_duringRun = [] { freshDocument(); };
        runFirstSelected();
        // Gives a note time to appear, so that its absence from the log means something.
        QCoreApplication::processEvents();
        QCOMPARE(m_log, QStringList{"run first()"});
    }

    void theRealRuntimeGivesNoResult()
    {
        setScriptRunner(nullptr);
        Script s;
        s.first->note()->setText("log('from a note')");
        s.select(s.first);
        hideAndClearLog();
        runFirstSelected();
        QCoreApplication::processEvents();
        QVERIFY(m_log.isEmpty());
        QCOMPARE(logText(), QString("from a note"));
        setScriptRunner([this](const QString &text) {
            m_log << "run " + text;
            return m_result;
        });
    }
};

QTEST_MAIN(TestRunScript)
#include "tst_runscript.moc"
