// The layer chooser key: the very first key press of a run is heard; Alt+X exactly builds the
// chooser again, shows it and gives it the focus (also while a note is edited); Escape closes
// it unless a note is being edited; other keys do nothing.
#include "shell/events/mainwinevents.h"
#include "interaction/changelinklayer.h"
#include "canvas/canvastest.h"
#include "canvas/windowtest.h"

#include <QKeyEvent>
#include <QtTest>

using namespace windowtest;
using namespace com::vorlen::pinwell::ui::basic;

namespace {

// The chooser as the window's parts reach it: each call is logged.
struct ChooserParts : FrameParts {
    QStringList calls;
    void rebuildLayerSelect(MainWindow *) override { calls << "rebuild"; }
    void showLayerSelect(MainWindow *) override { calls << "show"; }
    void closeLayerSelect(MainWindow *) override { calls << "close"; }
};

} // namespace

class TestChangeLinkLayer : public QObject {
    Q_OBJECT
    ChooserParts parts;
    MainWindow *window = nullptr;

    void press(int key, Qt::KeyboardModifiers m)
    {
        QKeyEvent e(QEvent::KeyPress, key, m);
        OnMainWinKeyPress::fire(window, &e);
    }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerChangeLinkLayer();
        window = openWindow();
        QVERIFY(window);
    }
    void cleanupTestCase() { closeWindow(window); }

    // Before any other key of the run: the module is built by this press and handles it.
    void altXAsTheFirstKey()
    {
        QVERIFY(!changeLinkLayerModule);
        press(Qt::Key_X, Qt::AltModifier);
        QVERIFY(changeLinkLayerModule);
        QCOMPARE(parts.calls, (QStringList{"rebuild", "show"}));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("calls");
        QTest::newRow("Alt+X") << int(Qt::Key_X) << int(Qt::AltModifier) << false << "rebuild show";
        QTest::newRow("Alt+X while a note is edited") << int(Qt::Key_X) << int(Qt::AltModifier) << true << "rebuild show";
        QTest::newRow("Ctrl+Alt+X") << int(Qt::Key_X) << int(Qt::ControlModifier | Qt::AltModifier) << false << "";
        QTest::newRow("Shift+Alt+X") << int(Qt::Key_X) << int(Qt::ShiftModifier | Qt::AltModifier) << false << "";
        QTest::newRow("X") << int(Qt::Key_X) << int(Qt::NoModifier) << false << "";
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << false << "";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << "close";
        QTest::newRow("Escape with Shift") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false << "close";
        QTest::newRow("Escape while a note is edited") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, keys);
        QFETCH(bool, editing);
        QFETCH(QString, calls);
        canvastest::Canvas c;
        auto *note = c.noteAt(0, 0, 50, 30, "n");
        if (editing)
            c.root->setEditingNoteRef(note);
        parts.calls.clear();
        press(key, Qt::KeyboardModifiers(keys));
        QCOMPARE(parts.calls.join(' '), calls);
        c.root->setEditingNoteRef(nullptr);
    }
};

QTEST_MAIN(TestChangeLinkLayer)
#include "tst_changelinklayer.moc"
