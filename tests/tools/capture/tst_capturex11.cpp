// Screen capture and text recognition on a real X server, in-process, with input from xdotool:
// a window with a known picture covers the screen, the capture and recognition starts are fired
// as nothing in the program fires them, and the user marks, adds, picks, deletes and recognises
// regions with the mouse and the keyboard. The paste of the clipboard answers the capture: the
// marked rectangle becomes a picture shape of its own. What the note making does with the
// recognised text belongs to its module: here the events it receives are recorded.
#include "canvas/canvastest.h"
#include "canvas/geometry/selection.h"
#include "editing/copynotes.h"
#include "editing/newnote.h"
#include "editing/newshape.h"
#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/docevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/customtoolbar.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "support/xsession.h"
#include "tools/capture/ocrextraction.h"
#include "tools/capture/pipeline/ocrresult.h"
#include "tools/capture/screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::utils::isSelected;
using com::vorlen::utils::selectElement;
using com::vorlen::pinwell::ui::crud::OnNewNoteOnly;
using com::vorlen::pinwell::ui::framework::OnPasteAction;

namespace {

const QString chineseLine = QStringLiteral("今天天气很好");

// Every pixel of the top-left corner has its own colour; at the right, a line of Chinese in the
// packaged CJK font on white.
QImage knownPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) * 40 + (y >> 8) * 7) & 255));
    QPainter painter(&image);
    painter.fillRect(QRect(1200, 60, 360, 120), Qt::white);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(1240, 80, 320, 80), Qt::AlignLeft | Qt::AlignVCenter, chineseLine);
    return image;
}

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(const QImage &picture) : QWidget(nullptr, Qt::FramelessWindowHint), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

template <class W>
W *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = dynamic_cast<W *>(w))
            if (found->isVisible())
                return found;
    return nullptr;
}

QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

struct Note {
    double x;
    double y;
    QString text;
};

} // namespace

class TestCaptureX11 : public QObject {
    Q_OBJECT
    MainWindow *m_main = nullptr;
    PictureWindow *m_cover = nullptr;
    QImage m_picture;
    canvastest::Canvas *m_canvas = nullptr;
    int m_handlersPaste = 0;
    int m_handlersNotes = 0;
    // What the paste found when it was asked for: the clipboard's picture, the selection.
    QList<QImage> m_pasted;
    QList<bool> m_selectedAtPaste;
    QList<Note> m_notes;
    com::vorlen::pinwell::doc::ShapeRef *m_shape = nullptr;

    bool xdo(const QStringList &args) { return xSession()->run(args); }
    bool pointAt(int x, int y) { return xdo({"mousemove", "--sync", QString::number(x), QString::number(y)}); }
    bool clickAt(int x, int y) { return pointAt(x, y) && xdo({"click", "1"}); }
    bool doubleClickAt(int x, int y) { return pointAt(x, y) && xdo({"click", "--repeat", "2", "--delay", "50", "1"}); }
    bool dragFrom(const QPoint &from, const QList<QPoint> &through)
    {
        if (!pointAt(from.x(), from.y()) || !xdo({"mousedown", "1"}))
            return false;
        for (const QPoint &p : through)
            if (!pointAt(p.x(), p.y()))
                return false;
        return xdo({"mouseup", "1"});
    }
    bool focus(QWidget *w) { return xdo({"windowfocus", "--sync", QString::number(w->winId())}); }

    QList<QRect> regions() const
    {
        QList<QRect> out;
        for (OcrResult *r : *ocrExtractionCtx()->results)
            out << QRect(r->region->left, r->region->top, r->region->width, r->region->height);
        return out;
    }

    OcrExtractionWin *openRecognition()
    {
        OnOcrExtractionAction::fire(m_main);
        OcrExtractionWin *win = openWindow<OcrExtractionWin>();
        if (win && !QTest::qWaitForWindowExposed(win))
            return nullptr;
        return win;
    }

    // A rectangle drawn and added, as the user does it.
    bool addRegion(const QPoint &from, const QPoint &to)
    {
        const int before = regions().size();
        if (!dragFrom(from, {from + QPoint(5, 5), to}) || !doubleClickAt((from.x() + to.x()) / 2, (from.y() + to.y()) / 2))
            return false;
        return QTest::qWaitFor([&] { return regions().size() == before + 1; }, 20000);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_canvas = new canvastest::Canvas;
        m_main = new MainWindow;
        setMainWindow(m_main);
        registerScreenShot();
        registerOcrExtraction();
        com::vorlen::pinwell::ui::crud::registerCopyNotes();
        com::vorlen::pinwell::ui::crud::registerPasteImageToShape();
        com::vorlen::pinwell::ui::crud::registerNewNoteOnly();
        com::vorlen::pinwell::AppStart::fire();
        com::vorlen::pinwell::ui::OnMainWinCreate::fire(m_main);
        com::vorlen::pinwell::ui::OnMainWinInitComplete::fire(m_main);
        QVERIFY(com::vorlen::pinwell::ui::crud::copyNotesModule);
        QVERIFY(screenShotModule && ocrExtractionModule);
        // Both modules take the window out of capture mode first: it shows maximised.
        QVERIFY(m_main->isVisible());
        QVERIFY(m_main->isMaximized());
        QVERIFY(QTest::qWaitForWindowExposed(m_main));

        m_picture = knownPicture(QGuiApplication::primaryScreen()->size());
        m_cover = new PictureWindow(m_picture);
        m_cover->setGeometry(QRect(QPoint(0, 0), m_picture.size()));
        m_cover->show();
        m_cover->raise();
        QVERIFY(QTest::qWaitForWindowExposed(m_cover));

        m_handlersPaste = OnPasteAction::handlers().size();
        OnPasteAction::handlers().append([this](MainWindow *) {
            m_pasted << QGuiApplication::clipboard()->image();
            m_selectedAtPaste << (m_shape && isSelected(m_shape));
        });
        m_handlersNotes = OnNewNoteOnly::handlers().size();
        OnNewNoteOnly::handlers().append([this](MainWindow *, double x, double y, bool, QString text, bool) {
            m_notes << Note{x, y, text};
        });
    }

    void cleanupTestCase()
    {
        OnPasteAction::handlers().resize(m_handlersPaste);
        OnNewNoteOnly::handlers().resize(m_handlersNotes);
        delete m_cover;
        setMainWindow(nullptr);
        delete m_main;
        delete m_canvas;
    }

    // Every capture starts from the known picture on the whole screen, the windows of the last
    // one gone from it.
    void init()
    {
        m_cover->raise();
        QTRY_VERIFY_WITH_TIMEOUT(rgb(QGuiApplication::primaryScreen()->grabWindow(0).toImage()) == rgb(m_picture), 20000);
        m_pasted.clear();
        m_selectedAtPaste.clear();
        m_notes.clear();
    }

    void returnPastesTheMarkedRectangle()
    {
        // A selected shape would take the picture in; the capture must become a shape of its own.
        m_shape = m_canvas->shapeAt(500, 500, 40, 40);
        selectElement(m_shape);
        const int shapesBefore = m_canvas->root->shapeRefList()->count();
        OnScreenShotAction::fire(m_main);
        auto *shot = openWindow<ScreenShotWin>();
        QVERIFY(shot);
        QVERIFY(QTest::qWaitForWindowExposed(shot));
        // The whole screen is on the clipboard from the start.
        QCOMPARE(rgb(QGuiApplication::clipboard()->image()), rgb(m_picture));
        QVERIFY(dragFrom(QPoint(10, 10), {QPoint(60, 30), QPoint(5, 80), QPoint(110, 60)}));
        QVERIFY(focus(shot));
        // The keypad's Enter does not accept.
        QVERIFY(xdo({"key", "--clearmodifiers", "KP_Enter", "Return"}));
        QTRY_COMPARE(m_pasted.size(), 1);
        QCOMPARE(m_pasted.first().size(), QSize(100, 50));
        QCOMPARE(rgb(m_pasted.first()), rgb(m_picture.copy(10, 10, 100, 50)));
        QCOMPARE(m_selectedAtPaste, QList<bool>{false});
        QTRY_VERIFY(!openWindow<ScreenShotWin>());
        QTRY_VERIFY(m_main->isMaximized());
        // The paste made one new picture shape of the marked pixels, and nothing went into the
        // shape that was selected before.
        const auto shapes = m_canvas->root->shapeRefList()->list();
        QCOMPARE(shapes.size(), shapesBefore + 1);
        com::vorlen::pinwell::doc::ShapeRef *pasted = shapes.last();
        QVERIFY(pasted != m_shape);
        QCOMPARE(QSize(pasted->bound()->width, pasted->bound()->height), QSize(100, 50));
        QVERIFY(m_shape->shape()->image().isEmpty());
        QImage stored;
        QVERIFY(stored.loadFromData(QByteArray::fromBase64(pasted->shape()->image().toLatin1()), "PNG"));
        QCOMPARE(rgb(stored), rgb(m_picture.copy(10, 10, 100, 50)));
    }

    void escapeLeavesTheWholeScreenOnTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        OnScreenShotAction::fire(m_main);
        auto *shot = openWindow<ScreenShotWin>();
        QVERIFY(shot);
        QVERIFY(QTest::qWaitForWindowExposed(shot));
        QVERIFY(dragFrom(QPoint(10, 10), {QPoint(110, 60)}));
        QVERIFY(focus(shot));
        QVERIFY(xdo({"key", "--clearmodifiers", "Escape"}));
        QTRY_VERIFY(!openWindow<ScreenShotWin>());
        QCOMPARE(rgb(QGuiApplication::clipboard()->image()), rgb(m_picture));
        QVERIFY(m_pasted.isEmpty());
    }

    void ctrlHidesTheMainWindowWhileCapturing()
    {
        // Held while one of the program's windows has the keyboard, as the program learns it.
        QVERIFY(focus(m_cover));
        QVERIFY(xdo({"keydown", "ctrl"}));
        // A press of Ctrl alone does not yet carry it; the next event does.
        QVERIFY(pointAt(800, 800) && pointAt(801, 801));
        QTRY_VERIFY(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        OnScreenShotAction::fire(m_main);
        QVERIFY(xdo({"keyup", "ctrl"}));
        auto *shot = openWindow<ScreenShotWin>();
        QVERIFY(shot);
        QVERIFY(m_main->isFullScreen());
        QCOMPARE(m_main->windowOpacity(), 0.0);
        QVERIFY(!m_main->toolBar()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(shot));
        QVERIFY(focus(shot));
        QVERIFY(xdo({"key", "--clearmodifiers", "Escape"}));
        QTRY_VERIFY(!openWindow<ScreenShotWin>());
        QTRY_VERIFY(m_main->isMaximized());
        QCOMPARE(m_main->windowOpacity(), 1.0);
        QVERIFY(m_main->toolBar()->isVisible());
        QVERIFY(m_pasted.isEmpty());
    }

    void generateMakesANoteOfTheRecognisedText()
    {
        OcrExtractionWin *win = openRecognition();
        QVERIFY(win);
        QVERIFY(win->panel->expanded);
        // A drag of 2 pixels draws nothing, so its double-click adds nothing. The first press
        // outside the panel folds it away.
        QVERIFY(dragFrom(QPoint(1400, 600), {QPoint(1402, 602)}));
        QTRY_VERIFY(!win->panel->expanded);
        QVERIFY(doubleClickAt(1401, 601));
        // Over the Chinese line.
        QVERIFY(addRegion(QPoint(1210, 70), QPoint(1550, 170)));
        QCOMPARE(regions(), QList<QRect>{QRect(1210, 70, 341, 101)});
        // The double-click's release picked it.
        QTRY_VERIFY(ocrExtractionCtx()->current);
        // Pointing at the panel's strip opens it on the region, recognised.
        QVERIFY(pointAt(2, 500));
        QTRY_VERIFY(win->panel->expanded);
        QTRY_VERIFY2(win->textBox->toPlainText().remove(' ').contains(chineseLine), qPrintable(win->textBox->toPlainText()));
        QCOMPARE(win->leftEdge->value(), 1210);
        const int notesBefore = m_canvas->root->noteRefList()->count();
        QVERIFY(clickAt(937, 357)); // "生成"
        QTRY_COMPARE(m_notes.size(), 1);
        QCOMPARE(m_notes.first().x, 1210 + 341 * 0.5);
        QCOMPARE(m_notes.first().y, 70 + 101 * 0.5);
        QVERIFY2(m_notes.first().text.contains(chineseLine), qPrintable(m_notes.first().text));
        // The note is made in the document, holding the recognised text.
        QCOMPARE(m_canvas->root->noteRefList()->count(), notesBefore + 1);
        const auto *made = m_canvas->root->noteRefList()->list().last();
        QVERIFY2(made->note()->text().contains(chineseLine), qPrintable(made->note()->text()));
        QTRY_VERIFY(!openWindow<OcrExtractionWin>());
        QVERIFY(regions().isEmpty());
        QVERIFY(m_main->isVisible());
        QTRY_VERIFY(m_main->isMaximized());
    }

    void nextDeleteAndClose()
    {
        OcrExtractionWin *win = openRecognition();
        QVERIFY(win);
        QVERIFY(clickAt(1400, 600));
        QTRY_VERIFY(!win->panel->expanded);
        QVERIFY(addRegion(QPoint(100, 100), QPoint(200, 150)));
        QVERIFY(addRegion(QPoint(300, 100), QPoint(400, 150)));
        QTRY_COMPARE(ocrExtractionCtx()->current, ocrExtractionCtx()->results->at(1));
        const QPointer<OcrResult> first(ocrExtractionCtx()->results->at(0));
        // "下一个" by its shortcut wraps to the first region.
        QVERIFY(focus(win));
        QVERIFY(xdo({"key", "--clearmodifiers", "ctrl+f"}));
        QTRY_COMPARE(ocrExtractionCtx()->current, first.data());
        QCOMPARE(win->leftEdge->value(), 100);

        // "删除" twice: the first region goes (and is freed), then the only one left.
        QVERIFY(pointAt(2, 500));
        QTRY_VERIFY(win->panel->expanded);
        QVERIFY(clickAt(847, 287));
        QTRY_COMPARE(regions(), QList<QRect>{QRect(300, 100, 101, 51)});
        QVERIFY(first.isNull());
        QVERIFY(clickAt(847, 287));
        QTRY_VERIFY(regions().isEmpty());
        // At the next entry into the panel the region's controls are off.
        QVERIFY(clickAt(1400, 100));
        QTRY_VERIFY(!win->panel->expanded);
        QVERIFY(pointAt(2, 500));
        QTRY_VERIFY(win->panel->expanded);
        QVERIFY(!win->doneBox->isEnabled() && !win->deleteButton->isEnabled() && !win->textBox->isEnabled());
        QVERIFY(win->generateButton->isEnabled() && win->closeButton->isEnabled());

        // "关闭" with a region: no note, the regions go.
        QVERIFY(clickAt(1400, 100));
        QTRY_VERIFY(!win->panel->expanded);
        QVERIFY(addRegion(QPoint(500, 100), QPoint(600, 150)));
        QVERIFY(pointAt(2, 500));
        QTRY_VERIFY(win->panel->expanded);
        QVERIFY(clickAt(937, 287)); // "关闭"
        QTRY_VERIFY(!openWindow<OcrExtractionWin>());
        QVERIFY(regions().isEmpty());
        QVERIFY(m_notes.isEmpty());
        QVERIFY(m_main->isVisible());
    }
};

PW_XCB_TEST_MAIN_WM(TestCaptureX11)
#include "tst_capturex11.moc"
