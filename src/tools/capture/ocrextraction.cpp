/*
 * Lets the user mark regions on a picture of the screen, reads their text and turns the accepted
 * regions into notes. A registered flow grabs the screen, opens the window and handles the event
 * that its closing fires. Window and flow share one context, which holds the list of regions and
 * the current one. Mouse gestures on the picture add and pick regions, while the panel's controls
 * write straight into the current region and have it recognised again. The current pointer must
 * therefore be null or point into the list whenever a handler runs.
 */
#include "tools/capture/ocrextraction.h"

#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rect.h"
#include "tools/capture/pipeline/ocrpipeline.h"
#include "tools/capture/pipeline/ocrresult.h"
#include "tools/capture/screenshot.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

using com::vorlen::graphic::Rect;
using com::vorlen::pinwell::ui::basic::OcrResult;
using com::vorlen::pinwell::ui::basic::ocrExtractionCtx;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::utils;

namespace {
OcrExtractionCtx *ocrSingleton = nullptr;
[[maybe_unused]] const bool ocrMade = loadTimeInstance(ocrSingleton) != nullptr;
} // namespace

OcrExtraction *ocrExtractionModule = nullptr;

OcrExtractionCtx::OcrExtractionCtx() : results(new QVector<OcrResult *>) {}

OcrExtractionCtx::~OcrExtractionCtx()
{
    // The regions go first, since they are reached through the list.
    clearResults();
    delete results;
}

OcrExtractionCtx *ocrExtractionCtx() { return loadTimeInstance(ocrSingleton); }

// The context takes ownership: clearResults() or deleteRegion() deletes the region later, so it
// must come from new and be added only once.
void OcrExtractionCtx::addResult(OcrResult *result)
{
    results->append(result);
}

void OcrExtractionCtx::clearResults()
{
    qDeleteAll(*results);
    results->clear();
    // It pointed at one of the regions just deleted.
    current = nullptr;
}

void grabScreenForOcr()
{
    QPixmap *picture = grabScreenToClipboard();
    if (!picture)
        return;
    // The window has no parent: it deletes itself on closing, and with it the picture it takes
    // over in setPicture().
    auto *window = new OcrExtractionWin;
    window->setPicture(picture);
    showOverScreen(window);
}

// Both ways of closing end here. An accepted window gives one note per region, at the region's
// centre: left 100 and width 51 give x 125.5. The regions are cleared either way, because the
// context outlives the window and the next window would show them again.
void createOcrNotes(::OcrExtractionWin *, bool accepted)
{
    OcrExtractionCtx *ctx = ocrExtractionCtx();
    MainWindow *main = mainWindow();
    if (accepted) {
        // The list is copied: a note's creation may run anything.
        const QVector<OcrResult *> regions = *ctx->results;
        for (OcrResult *r : regions) {
            const Rect *g = r->region;
            crud::OnNewNoteOnly::fire(main, g->left + g->width * 0.5, g->top + g->height * 0.5, false, r->text, false);
        }
    }
    ctx->clearResults();
    if (main)
        main->show();
}

void registerOcrExtraction()
{
    // The order of a turn matters: capture mode is first switched off, which also undoes what the
    // last turn set, then switched on if captureControlHeld says so, and only then is the screen
    // grabbed. The two empty handlers do no work themselves; they give their events a place in the
    // sequence.
    registerModule<OnMainWinCreate, OcrExtraction>(ocrExtractionModule, [](OcrExtraction *) -> GU * {
        return makeSequence({
            OnMainWinCreate::create([](MainWindow *) {}),
            makeLoopSequence({
                makeAction([] { setMainWindowCaptureMode(false); }),
                OnOcrExtractionAction::create([](MainWindow *) {}),
                makeIfElse(&captureControlHeld, makeAction([] { setMainWindowCaptureMode(true); }), nullptr),
                makeAction(&grabScreenForOcr),
                OnOcrExtractionSelect::create(&createOcrNotes),
            }),
        });
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic

// ---------------------------------------------------------------------------------------------
// The panel.

OcrHidePanelWidget::OcrHidePanelWidget(QWidget *parent) : QWidget(parent) {}

void OcrHidePanelWidget::expand()
{
    expanded = true;
    setFixedWidth(fullWidth);
    if (onEnter)
        onEnter();
}

void OcrHidePanelWidget::collapse()
{
    expanded = false;
    // The strip of 5 pixels is what the pointer enters to bring the panel back through
    // enterEvent(); a width of 0 would leave nothing to enter.
    setFixedWidth(5);
}

void OcrHidePanelWidget::enterEvent(QEvent *)
{
    expand();
}

void OcrHidePanelWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QColor colour(239, 239, 239, 150);
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawRect(rect());
    painter.end();
    QWidget::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The window.

namespace {

// A label whose right edge is at x 890, as wide as its text.
QLabel *settingLabel(QWidget *panel, const QString &text, int y)
{
    // A text 80 pixels wide starts at 810, which leaves 10 pixels before the column of spin boxes
    // at 900.
    auto *label = new QLabel(text, panel);
    const int width = label->fontMetrics().horizontalAdvance(text);
    label->setGeometry(890 - width, y, width, 25);
    label->setStyleSheet(QString());
    return label;
}

QSpinBox *spinBox(QWidget *panel, const QString &name, const QRect &geometry, int low, int high)
{
    auto *box = new QSpinBox(panel);
    box->setObjectName(name);
    box->setGeometry(geometry);
    // This may move the value, as a range of 10 to 500 turns the initial 0 into 10. The callers
    // connect their handlers afterwards, so that change reaches no region.
    box->setRange(low, high);
    return box;
}

QPushButton *button(QWidget *panel, const QString &name, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, panel);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

QCheckBox *checkBox(QWidget *panel, const QString &name, const QString &text, const QRect &geometry, bool checked)
{
    auto *box = new QCheckBox(text, panel);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setChecked(checked);
    return box;
}

// Null while no region is picked. Callers ask anew at each event instead of keeping the pointer,
// since deleteRegion() frees what it points to.
OcrResult *currentRegion() { return ocrExtractionCtx()->current; }

} // namespace

OcrExtractionWin::OcrExtractionWin() : CustomWidget(nullptr)
{
    deleteOnClose = true;
    // Runs once: the window is deleted in the same close.
    closeCallback = [](CustomWidget *w) {
        auto *self = static_cast<OcrExtractionWin *>(w);
        com::vorlen::pinwell::ui::basic::OnOcrExtractionSelect::fire(self, self->accepted);
    };
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1, 1);
    panel = new OcrHidePanelWidget(this);
    panel->fullWidth = 1000;
    // On a screen 1080 high the panel starts at 540 - 250 = 290, which centres its 500 pixels.
    panel->setGeometry(0, screen.height() / 2 - 250, 1000, 500);
    panel->setAutoFillBackground(true);
    panel->show();
    panel->expand();
    buildControls(screen);
    advancedBox->setChecked(false);
    // Set only after buildControls(): the expand() above would otherwise call panelEntered(),
    // which works on controls that did not exist yet.
    panel->onEnter = [this] { panelEntered(); };
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

OcrExtractionWin::~OcrExtractionWin()
{
    delete picture;
}

void OcrExtractionWin::buildControls(const QRect &screen)
{
    preview = new QLabel(panel);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setGeometry(100, 100, 600, 100);

    leftEdge = spinBox(panel, QStringLiteral("leftEdge"), QRect(20, 150, 80, 25), screen.left(), screen.right());
    QObject::connect(leftEdge, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (OcrResult *r = currentRegion()) {
            // The right edge stays where it is.
            r->region->width += r->region->left - value;
            // The width had to be worked out from the old left: with left 100 and width 50, a new
            // edge of 90 gives width 60 and then left 90, so the region still ends at 150.
            r->region->left = value;
            settingChanged();
        }
    });
    rightEdge = spinBox(panel, QStringLiteral("rightEdge"), QRect(720, 150, 80, 25), screen.left(), screen.right());
    QObject::connect(rightEdge, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (OcrResult *r = currentRegion()) {
            // The box shows left plus width, as loadCurrent() fills it, so with left 100 a value
            // of 160 gives width 60.
            r->region->width = value - r->region->left;
            settingChanged();
        }
    });
    topEdge = spinBox(panel, QStringLiteral("topEdge"), QRect(360, 50, 80, 25), screen.top(), screen.bottom());
    QObject::connect(topEdge, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (OcrResult *r = currentRegion()) {
            // As for the left edge, height before top: top 200 and height 40 with a new edge of
            // 210 become height 30 and top 210.
            r->region->height += r->region->top - value;
            r->region->top = value;
            settingChanged();
        }
    });
    bottomEdge = spinBox(panel, QStringLiteral("bottomEdge"), QRect(360, 250, 80, 25), screen.top(), screen.bottom());
    QObject::connect(bottomEdge, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (OcrResult *r = currentRegion()) {
            r->region->height = value - r->region->top;
            settingChanged();
        }
    });

    textBox = new QPlainTextEdit(panel);
    textBox->setObjectName(QStringLiteral("textBox"));
    textBox->setGeometry(20, 300, 780, 100);
    // Fires for typing and for setPlainText() alike, so corrected and recognised text reach the
    // region by the same way.
    QObject::connect(textBox, &QPlainTextEdit::textChanged, this, [this] { cleanText(); });

    hint = new QLabel(tr("按下鼠标左键, 拉动画出矩形区域, 双击区域添加到识别列表"), panel);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("color:red;font-size:28px;"));
    // Measured in the font the style sheet gives.
    hint->ensurePolished();
    hint->move(20, 409);
    hint->setFixedHeight(30);
    hint->setFixedWidth(qMax(780, hint->fontMetrics().horizontalAdvance(hint->text())));

    closeButton = button(panel, QStringLiteral("closeButton"), tr("关闭"), QRect(900, 10, 75, 55));
    QObject::connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    deleteButton = button(panel, QStringLiteral("deleteButton"), tr("删除"), QRect(810, 10, 75, 55));
    QObject::connect(deleteButton, &QPushButton::clicked, this, [this] { deleteRegion(); });

    doneBox = checkBox(panel, QStringLiteral("doneBox"), tr("识别完成"), QRect(710, 80, 90, 55), true);
    doneBox->setToolTip(tr("识别完成后不会再识别、更新该条目的文字"));
    doneBox->setStyleSheet(QStringLiteral("QCheckBox:unchecked {border: 5px solid red;} QCheckBox:checked {border: 5px "
                                          "solid green;} QCheckBox::indicator {height: 55px;};"));
    // Stores the flag only; unlike the other settings, a change here starts no recognition.
    QObject::connect(doneBox, &QCheckBox::toggled, this, [](bool checked) {
        if (OcrResult *r = currentRegion())
            r->done = checked;
    });

    nextButton = button(panel, QStringLiteral("nextButton"), tr("下一个"), QRect(810, 80, 75, 55));
    nextButton->setShortcut(QKeySequence(QStringLiteral("ctrl+f")));
    QObject::connect(nextButton, &QPushButton::clicked, this, [this] { nextRegion(); });
    generateButton = button(panel, QStringLiteral("generateButton"), tr("生成"), QRect(900, 80, 75, 55));
    QObject::connect(generateButton, &QPushButton::clicked, this, [this] {
        // Must come before close(), whose callback passes the flag on.
        accepted = true;
        close();
    });

    settingLabel(panel, tr("横向拉伸"), 150);
    stretchXBox = spinBox(panel, QStringLiteral("stretchXBox"), QRect(900, 150, 75, 25), 1, 100);
    bindSetting(stretchXBox, &OcrResult::stretchX);
    settingLabel(panel, tr("纵向拉伸"), 190);
    stretchYBox = spinBox(panel, QStringLiteral("stretchYBox"), QRect(900, 190, 75, 25), 1, 100);
    bindSetting(stretchYBox, &OcrResult::stretchY);
    settingLabel(panel, tr("滤波半径"), 230);
    radiusBox = spinBox(panel, QStringLiteral("radiusBox"), QRect(900, 230, 75, 25), 0, 10);
    bindSetting(radiusBox, &OcrResult::blurRadius);
    advancedBox = checkBox(panel, QStringLiteral("advancedBox"), tr("高级"), QRect(880, 270, 100, 25), false);
    // thresholdBox and ppiBox are made further down. The handler reads the members only when the
    // box is toggled, so nothing may toggle it before they exist.
    QObject::connect(advancedBox, &QCheckBox::toggled, this, [this](bool checked) {
        radiusBox->setEnabled(checked);
        thresholdBox->setEnabled(checked);
        ppiBox->setEnabled(checked);
    });
    settingLabel(panel, tr("二值化阈值"), 310);
    thresholdBox = spinBox(panel, QStringLiteral("thresholdBox"), QRect(900, 310, 75, 25), 0, 255);
    bindSetting(thresholdBox, &OcrResult::threshold);
    settingLabel(panel, tr("PPI"), 350);
    ppiBox = spinBox(panel, QStringLiteral("ppiBox"), QRect(900, 350, 75, 25), 10, 500);
    bindSetting(ppiBox, &OcrResult::ppi);
    removeSpacesBox = checkBox(panel, QStringLiteral("removeSpacesBox"), tr("删除空格"), QRect(880, 390, 90, 25), true);
    bindSetting(removeSpacesBox, &OcrResult::removeSpaces);
    removeLineBreaksBox =
        checkBox(panel, QStringLiteral("removeLineBreaksBox"), tr("删除换行符"), QRect(880, 430, 100, 25), true);
    bindSetting(removeLineBreaksBox, &OcrResult::removeLineBreaks);
}

// One box serves all regions: the field is fixed here, but the region is looked up at each change.
// Without a current region the new value stays in the box alone, and the next loadCurrent()
// overwrites it.
void OcrExtractionWin::bindSetting(QSpinBox *box, int OcrResult::*field)
{
    QObject::connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, field](int value) {
        if (OcrResult *r = currentRegion()) {
            r->*field = value;
            settingChanged();
        }
    });
}

// The cleaning switches go through a new recognition too; it refills the text box, and cleanText()
// then applies the flag just stored.
void OcrExtractionWin::bindSetting(QCheckBox *box, bool OcrResult::*field)
{
    QObject::connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
        if (OcrResult *r = currentRegion()) {
            r->*field = checked;
            settingChanged();
        }
    });
}

void OcrExtractionWin::setPicture(QPixmap *p)
{
    // Setting the same picture again must not reach the delete, which would free the picture being
    // kept.
    if (p == picture)
        return;
    delete picture;
    picture = p;
}

void OcrExtractionWin::settingChanged()
{
    // Without this check, filling the controls for one region would recognise it again for each
    // value that differs from the last region's.
    if (!m_loading)
        recognizeCurrent();
}

void OcrExtractionWin::cleanText()
{
    OcrResult *r = currentRegion();
    if (!r)
        return;
    r->text = com::vorlen::pinwell::ui::basic::cleanOcrText(textBox->toPlainText(), r->removeSpaces, r->removeLineBreaks);
}

// Runs on every changed setting. When recognizeRegion() declines, preview and text box stay as
// they were; when it succeeds, the new text replaces what the user typed into the box.
void OcrExtractionWin::recognizeCurrent()
{
    QImage processed;
    QString text;
    if (!com::vorlen::pinwell::ui::basic::recognizeRegion(picture ? *picture : QPixmap(), currentRegion(), &processed,
                                                          &text))
        return;
    preview->setPixmap(QPixmap::fromImage(processed));
    // The box keeps the text as recognised; its change handler stores the cleaned one.
    textBox->setPlainText(text);
    update();
}

// The filter radius, threshold and PPI boxes are left out because they also depend on the advanced
// box; callers set them separately. The button for the next region stays usable too, since it can
// pick the first region when none is current.
void OcrExtractionWin::setRegionControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{doneBox, deleteButton, leftEdge, rightEdge, topEdge, bottomEdge,
                                                        stretchXBox, stretchYBox, textBox, removeSpacesBox,
                                                        removeLineBreaksBox})
        w->setEnabled(on);
}

void OcrExtractionWin::loadCurrent()
{
    OcrResult *r = currentRegion();
    if (!r)
        return;
    // Each control whose value changes updates the region through its handler, as the user's
    // change would; the region is recognised once, below.
    m_loading = true;
    doneBox->setChecked(r->done);
    // The handlers write back what they are given, so a region within the boxes' ranges is
    // unchanged: left 100 and width 50 set the boxes to 100 and 150, and the right edge handler
    // computes 150 - 100 = 50 again.
    leftEdge->setValue(r->region->left);
    rightEdge->setValue(r->region->left + r->region->width);
    topEdge->setValue(r->region->top);
    bottomEdge->setValue(r->region->top + r->region->height);
    stretchXBox->setValue(r->stretchX);
    stretchYBox->setValue(r->stretchY);
    radiusBox->setValue(r->blurRadius);
    ppiBox->setValue(r->ppi);
    thresholdBox->setValue(r->threshold);
    // Stays visible only if the recognition below brings no new text.
    textBox->setPlainText(r->text);
    removeSpacesBox->setChecked(r->removeSpaces);
    removeLineBreaksBox->setChecked(r->removeLineBreaks);
    m_loading = false;
    recognizeCurrent();
    setRegionControlsEnabled(true);
    const bool advanced = advancedBox->isChecked();
    radiusBox->setEnabled(advanced);
    ppiBox->setEnabled(advanced);
    thresholdBox->setEnabled(advanced);
    update();
}

void OcrExtractionWin::nextRegion()
{
    auto *ctx = ocrExtractionCtx();
    const QVector<OcrResult *> &results = *ctx->results;
    if (results.isEmpty())
        return;
    const int i = results.indexOf(ctx->current);
    // Wraps round: of three regions, index 2 leads to 3 % 3 = 0. With none current indexOf() gives
    // -1 and the first is taken; a single region leads back to itself, which deleteRegion() relies
    // on.
    ctx->current = i >= 0 ? results.at((i + 1) % results.size()) : results.first();
    loadCurrent();
    update();
}

void OcrExtractionWin::deleteRegion()
{
    auto *ctx = ocrExtractionCtx();
    OcrResult *q = ctx->current;
    if (q) {
        // Moves on before deleting, so that neither current nor the control handlers are left with
        // a freed region. Coming back to the same region means it was the only one, and
        // clearResults() then also resets current.
        nextRegion();
        if (ctx->current == q) {
            ctx->clearResults();
        } else {
            ctx->results->removeOne(q);
            delete q;
        }
    }
    update();
}

// Brings the panel up to date with what mouseReleaseEvent() picked while it was collapsed; that
// handler itself leaves the controls alone.
void OcrExtractionWin::panelEntered()
{
    if (currentRegion()) {
        loadCurrent();
        update();
        return;
    }
    setRegionControlsEnabled(false);
    radiusBox->setEnabled(false);
    thresholdBox->setEnabled(false);
    ppiBox->setEnabled(false);
}

void OcrExtractionWin::mousePressEvent(QMouseEvent *event)
{
    if (panel->expanded) {
        // A press that no control of the panel takes is passed up to the window. It must not start
        // a selection, whereas a press beside the panel collapses it and starts one at once.
        if (panel->geometry().contains(event->pos()))
            return;
        panel->collapse();
    }
    // Only the corners are reset. selection and drawn stay, because this may be the first press of
    // a double click that is to accept the rectangle.
    x1 = x2 = event->x();
    y1 = y2 = event->y();
    update();
}

void OcrExtractionWin::mouseMoveEvent(QMouseEvent *event)
{
    if (panel->expanded || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const int x = event->x();
    const int y = event->y();
    // A drag begins only beyond 2 pixels to the right and down.
    if (x - x1 > 2 && y - y1 > 2) {
        selection = QRect(QPoint(x1, y1), QPoint(x2, y2));
        drawn = true;
    }
    // Once drawn, the rectangle may shrink below the starting distance, but positions left of or
    // above the press point are ignored.
    if (!drawn || x < x1 || y < y1)
        return;
    x2 = x;
    y2 = y;
    // QRect counts its right and bottom edges in: a drag from x 100 to 150 gives a width of 51.
    selection.setRight(x2);
    selection.setBottom(y2);
    update();
}

void OcrExtractionWin::mouseReleaseEvent(QMouseEvent *event)
{
    if (panel->expanded)
        return;
    auto *ctx = ocrExtractionCtx();
    ctx->current = nullptr;
    const int x = event->x();
    const int y = event->y();
    for (OcrResult *r : *ctx->results) {
        const Rect *g = r->region;
        // The borders do not count: left 100 and width 51 are hit from 101 to 150. Where regions
        // overlap, the one added first wins, and a release outside them all leaves none current.
        if (g->left < x && x < g->left + g->width && g->top < y && y < g->top + g->height) {
            ctx->current = r;
            break;
        }
    }
    update();
}

void OcrExtractionWin::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Tests selection and not the corners, which the first press of the double click has already
    // moved together.
    if (panel->expanded || !drawn || !selection.contains(event->pos()))
        return;
    auto *ctx = ocrExtractionCtx();
    const int x = event->x();
    const int y = event->y();
    for (OcrResult *r : *ctx->results) {
        const Rect *g = r->region;
        // Here the borders do count. Only the clicked point is tested, so a new region may still
        // overlap an old one elsewhere.
        if (g->left <= x && x <= g->left + g->width && g->top <= y && y <= g->top + g->height)
            return;
    }
    // The region is added without becoming current; the release that ends the double click lets
    // mouseReleaseEvent() pick it.
    ctx->addResult(new OcrResult(new Rect(selection.left(), selection.top(), selection.width(), selection.height()),
                                 QString()));
    drawn = false;
    update();
}

void OcrExtractionWin::paintEvent(QPaintEvent *)
{
    if (!picture)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *picture);
    if (drawn) {
        painter.setPen(QPen(QColor(255, 0, 0, 255), 2));
        // Drawn from the corners, so a new press makes the old outline vanish to a point although
        // selection is still kept.
        painter.drawRect(x1, y1, x2 - x1, y2 - y1);
    }
    auto *ctx = ocrExtractionCtx();
    for (OcrResult *r : *ctx->results) {
        const Rect *g = r->region;
        painter.fillRect(QRect(g->left, g->top, g->width, g->height), QColor(0, 255, 0, 100));
    }
    // Painted last, over the green that the current region got in the loop as well.
    if (OcrResult *r = ctx->current) {
        const Rect *g = r->region;
        painter.fillRect(QRect(g->left, g->top, g->width, g->height), QColor(0, 0, 255, 100));
    }
}
