// Text recognition of screen regions: the whole primary screen is grabbed and shown full screen;
// the user draws rectangles and adds them as regions with a double-click, tunes and corrects each
// region in a settings panel that folds away to a strip at the left edge, and "生成" makes one note
// per region, centred where the region was, holding its text. "关闭" makes none. Either way the
// regions are dropped and the main window comes back.
//
// Nothing in the program fires OnOcrExtractionAction; the module waits for it all the same.
// Holding Ctrl at that moment hides the main window (capture mode) for the grab.
#pragma once

#include "shell/modules/featuremodule.h"
#include "shell/ui/customwidget.h"

#include <QRect>
#include <QVector>
#include <functional>

class MainWindow;
class OcrExtractionWin;
QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class OcrResult;

// The regions of the run; created at load, never deleted.
class OcrExtractionCtx : public QObject {
public:
    OcrExtractionCtx();
    ~OcrExtractionCtx() override;
    // In the order they were added; the context owns them.
    QVector<OcrResult *> *results;
    // The region the panel shows; null for none.
    OcrResult *current = nullptr;

    virtual void addResult(OcrResult *result);
    // Frees every region; none is current afterwards.
    virtual void clearResults();
};

OcrExtractionCtx *ocrExtractionCtx();

class OcrExtraction : public FeatureModule {};
extern OcrExtraction *ocrExtractionModule;

// Built when the main window is created; lives for the whole run. Every round first takes the
// main window out of capture mode (maximised).
void registerOcrExtraction();

// Grabs the primary screen onto the clipboard and opens the recognition window over it.
void grabScreenForOcr();
// The recognition window closed: when accepted, one note per region, then the regions go and the
// main window is shown.
void createOcrNotes(::OcrExtractionWin *window, bool accepted);

}}}}} // namespace com::vorlen::pinwell::ui::basic

// The settings panel: a strip 5 pixels wide until the pointer enters it, then `fullWidth` wide.
class OcrHidePanelWidget : public QWidget {
public:
    explicit OcrHidePanelWidget(QWidget *parent = nullptr);

    int fullWidth = 100;
    bool expanded = false;
    // Called after every expansion.
    std::function<void()> onEnter;

    void expand();
    void collapse();

protected:
    void enterEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The full-screen recognition window. Window coordinates are picture pixels. Every close destroys
// it; its close publishes OnOcrExtractionSelect with `accepted`.
class OcrExtractionWin : public CustomWidget {
public:
    OcrExtractionWin();
    ~OcrExtractionWin() override;

    // Takes the picture over.
    void setPicture(QPixmap *picture);

    // Runs the recognition of the current region with its settings into the preview and the
    // text box.
    void recognizeCurrent();
    // Shows the current region's settings and text in the panel and recognises it.
    void loadCurrent();
    // The region after the current one (the first after the last, or when none is current).
    void nextRegion();
    // Drops the current region; the next one becomes current.
    void deleteRegion();
    // The pointer expanded the panel.
    void panelEntered();

    // The last rectangle drawn (inclusive corners).
    QRect selection;
    QPixmap *picture = nullptr;
    OcrHidePanelWidget *panel = nullptr;
    // Set by "生成".
    bool accepted = false;
    // `selection` holds a rectangle drawn by a drag.
    bool drawn = false;
    // The last press point and the drag's current end point.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    QLabel *preview = nullptr;
    QSpinBox *leftEdge = nullptr;
    QSpinBox *rightEdge = nullptr;
    QSpinBox *topEdge = nullptr;
    QSpinBox *bottomEdge = nullptr;
    QPlainTextEdit *textBox = nullptr;
    QLabel *hint = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QCheckBox *doneBox = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *generateButton = nullptr;
    QSpinBox *stretchXBox = nullptr;
    QSpinBox *stretchYBox = nullptr;
    QSpinBox *radiusBox = nullptr;
    QCheckBox *advancedBox = nullptr;
    QSpinBox *thresholdBox = nullptr;
    QSpinBox *ppiBox = nullptr;
    QCheckBox *removeSpacesBox = nullptr;
    QCheckBox *removeLineBreaksBox = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls(const QRect &screen);
    // The box sets that setting of the current region, which is then recognised again.
    void bindSetting(QSpinBox *box, int ::com::vorlen::pinwell::ui::basic::OcrResult::*field);
    void bindSetting(QCheckBox *box, bool ::com::vorlen::pinwell::ui::basic::OcrResult::*field);
    // A setting of the current region changed: recognise it again, unless the panel is being
    // loaded, which recognises once at its end.
    void settingChanged();
    void cleanText();
    void setRegionControlsEnabled(bool on);
    bool m_loading = false;
};
