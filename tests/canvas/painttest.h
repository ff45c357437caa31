// Shared ground of the painter tests: a record of the drawing hooks the painters fire, pictures
// painted on white, and the document style they are painted in.
#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include "shell/events/drawevents.h"
#include "shell/flow/flow.h"
#include "canvas/paint/notepainter.h"
#include "canvastest.h"

namespace painttest {

using namespace canvastest;
using namespace com::vorlen::pinwell::ui::basic;

const char *const TestFamily = "Noto Sans CJK SC";
const int Edge = 5;

// What the hooks saw, in firing order: one line per firing ("afterNote", "beforeLine 0 2 ...").
struct HookLog {
    QStringList events;
    QPolygonF polygon; // of the last link line or arrow
    Qt::PenStyle penStyle = Qt::NoPen; // the painter's pen at the last link line or arrow
    void clear() { *this = HookLog(); }
};
inline HookLog &hooks()
{
    static HookLog log;
    return log;
}

inline QString lineText(const char *name, const PaintLineSelectedInfo *i)
{
    return QString("%1 %2 %3 x%4 b%5 w%6 h%7")
        .arg(name).arg(i->firstIndex).arg(i->lastIndex).arg(i->x).arg(i->baseline).arg(i->width).arg(i->height);
}

// Listens to every drawing hook of the note and link painters while it lives: one per test
// class, made in initTestCase.
class HookRecorder {
public:
    HookRecorder()
    {
        using namespace com::vorlen::utils;
        auto note = [](const char *name) {
            return [name](MainWindow *, QPainter *, auto *) { hooks().events << name; };
        };
        OnBeforeDrawOneNoteBackground::handlers().append(note("beforeBackground"));
        OnBeforeDrawOneNoteLine::handlers().append(
            [](MainWindow *, QPainter *, NoteRef *, PaintLineSelectedInfo *i) { hooks().events << lineText("beforeLine", i); });
        OnAfterDrawNoteEllipse::handlers().append([](NoteRef *, QString label, int x, int y, int w, int h, QColor *) {
            hooks().events << QString("ellipse %1 %2 %3 %4 %5").arg(label).arg(x).arg(y).arg(w).arg(h);
        });
        OnAfterDrawOneCurveLink::handlers().append([](NoteRef *, LinkRef *, LinkRef *, double x1, double y1, double cx,
                                                      double cy, double x2, double y2, QColor *, int w, bool directed) {
            hooks().events << QString("curve %1 %2 %3 %4 %5 %6 w%7 %8")
                                  .arg(x1).arg(y1).arg(cx).arg(cy).arg(x2).arg(y2).arg(w).arg(directed);
        });
        OnAfterDrawNoteBorderLine::handlers().append([](GeNode *, QString side, int x1, int y1, int x2, int y2, QColor *) {
            hooks().events << QString("tick %1 %2 %3 %4 %5").arg(side).arg(x1).arg(y1).arg(x2).arg(y2);
        });
        const auto link = [](const char *name) {
            return [name](MainWindow *, QPainter *p, LinkRef *, QPolygonF *polygon, QColor *) {
                hooks().events << name;
                hooks().polygon = *polygon;
                hooks().penStyle = p->pen().style();
            };
        };
        OnAfterDrawOneLinkLine::handlers().append(link("linkLine"));
        OnAfterDrawOneLinkArrow::handlers().append(link("linkArrow"));

        m_flows << makeLoop(OnAfterDrawOneNoteBackground::create(note("afterBackground")))
                << makeLoop(OnAfterDrawOneNoteLine::create(
                       [](MainWindow *, QPainter *, NoteRef *, PaintLineSelectedInfo *i) { hooks().events << lineText("afterLine", i); }))
                << makeLoop(OnAfterDrawOneNote::create(note("afterNote")))
                << makeLoop(OnAfterDrawOneGeNode::create(note("afterGeNode")))
                << makeLoop(OnAfterDrawOneLink::create([](MainWindow *, QPainter *, LinkRef *, int x1, int y1, int x2, int y2) {
                       hooks().events << QString("link %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2);
                   }));
        for (GU *f : m_flows)
            f->start();
    }
    ~HookRecorder()
    {
        for (GU *f : m_flows)
            com::vorlen::utils::deleteFlow(f);
        OnBeforeDrawOneNoteBackground::handlers().clear();
        OnBeforeDrawOneNoteLine::handlers().clear();
        OnAfterDrawNoteEllipse::handlers().clear();
        OnAfterDrawOneCurveLink::handlers().clear();
        OnAfterDrawNoteBorderLine::handlers().clear();
        OnAfterDrawOneLinkLine::handlers().clear();
        OnAfterDrawOneLinkArrow::handlers().clear();
    }

private:
    using GU = com::vorlen::utils::GU;
    QVector<GU *> m_flows;
};

// A canvas whose document style is known: the test font at 16 pixels, dark blue text on white,
// no border and no outline, an edge of Edge.
struct Styled : Canvas {
    Styled()
    {
        SingleDocProps *p = root->props();
        p->setFontName(TestFamily);
        p->setFontSize(16);
        p->setEdgeWidth(Edge);
        p->setTextColor(new QColor(0, 0, 160, 255));
        p->setBackgroundColor(new QColor(255, 255, 255, 255));
        p->setBorder(0);
        p->setBorderColor(new QColor(0, 128, 0, 255));
        p->setOutline(int(NoteOutline::None));
        p->setAlignment(int(Alignment::AlignLeft));
        hooks().clear();
    }
    NoteRef *placed(int left, int top, int width, int height, const QString &text)
    {
        NoteRef *r = noteAt(left, top, width, height, text);
        r->setUseDefaultStyle(true);
        r->setAutofit(false);
        return r;
    }
};

inline QFont documentFont()
{
    const SingleDocProps *p = SingleDocUtil::currentDocument()->props();
    QFont f(p->fontName());
    f.setPixelSize(p->fontSize());
    return f;
}

inline QImage blank(QSize size = QSize(400, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The painting as the document painter does it: the document font set, its metrics handed on.
template <class Paint>
QImage picture(Paint paint, QSize size = QSize(400, 200))
{
    QImage image = blank(size);
    QPainter p(&image);
    const QFont font = documentFont();
    p.setFont(font);
    const QFontMetrics metrics(font);
    paint(&p, &metrics);
    p.end();
    return image;
}

inline QImage notePicture(NoteRef *note, bool fireHooks = true, QSize size = QSize(400, 200))
{
    return picture([&](QPainter *p, const QFontMetrics *m) { paintNote(nullptr, p, m, note, fireHooks); }, size);
}

// The box around every pixel that differs from white, or from the same pixel of `base`.
inline QRect inkBox(const QImage &image, const QImage &base = QImage())
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb ground = base.isNull() ? qRgb(255, 255, 255) : base.pixel(x, y);
            if (image.pixel(x, y) != ground)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Edges equal within the given number of pixels (glyph edges are antialiased).
inline bool near(const QRect &a, const QRect &b, int slack)
{
    return qAbs(a.left() - b.left()) <= slack && qAbs(a.top() - b.top()) <= slack && qAbs(a.right() - b.right()) <= slack
           && qAbs(a.bottom() - b.bottom()) <= slack;
}

} // namespace painttest
