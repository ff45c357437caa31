#include "canvas/drawing/drawctx.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rect.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/parser/rulelang.h"

#include <QColor>
#include <limits>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::graphic::Rect;
using config::ConfigUtil;
using doc::Shape;
using doc::ShapeRef;
using doc::SingleDocUtil;

namespace {
// A bound's extent from a box, within an int however far apart its sides are.
int extent(int min, int max)
{
    return int(std::min<qint64>(qint64(max) - min + 2, std::numeric_limits<int>::max()));
}

Rect *boundOf(const DrawnSvg &drawn)
{
    return new Rect(drawn.minX, drawn.minY, extent(drawn.minX, drawn.maxX), extent(drawn.minY, drawn.maxY));
}
} // namespace

// ---------------------------------------------------------------------------------------------

DrawScriptCtx::DrawScriptCtx()
    : m_ruleLang(new RuleLang())
{
    funcLang = m_ruleLang->createFuncLang(::com::vorlen::lang::parser::myLangGrammar());
}

DrawScriptCtx::~DrawScriptCtx()
{
    delete funcLang;
    delete m_ruleLang;
}

void DrawScriptCtx::run(const QString &script)
{
    funcLang->parse(QString(), script);
    funcLang->loadProgram();
}

int DrawScriptCtx::argument(int argc, const QVector<DataUnit *> *args, int i)
{
    if (!args || i < 0 || i >= argc || i >= args->size() || !args->at(i))
        return 0;
    return args->at(i)->text.toInt();
}

void DrawScriptCtx::registerNative(const QString &name, NativeFunction native)
{
    funcLang->natives->insert(name, std::move(native));
}

void DrawScriptCtx::registerPointNatives()
{
    registerNative(QStringLiteral("goto"), [this](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
        points.clear();
        points.append(QPoint(argument(argc, args, 0), argument(argc, args, 1)));
    });
    registerNative(QStringLiteral("lineTo"), [this](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
        points.append(QPoint(argument(argc, args, 0), argument(argc, args, 1)));
    });
}

// ---------------------------------------------------------------------------------------------

ShapeRef *placeDrawing(const QString &svg, Rect *bound)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    Shape *shape = util->createShape(nullptr);
    shape->modifySvg(svg);
    ShapeRef *placement = util->createShapeRef(nullptr, shape);
    shape->modifyAppendToShapeRefList(placement);
    placement->modifyBound(bound);
    placement->modifyBorder(0);
    placement->modifyUseDefaultStyle(false);
    if (ConfigUtil::currentConfig()->props()->backgroundDraw()) {
        placement->modifyAsBackground(true);
        placement->modifyFixed(true);
    }
    placement->modifyBackgroundColor(new QColor(0, 0, 0, 0));
    util->createZOrderRef(nullptr, placement);
    return placement;
}

void applyDrawing(ShapeRef *shapeRef, const DrawnSvg &drawn)
{
    if (!shapeRef || !shapeRef->shape())
        return;
    shapeRef->shape()->modifySvg(drawn.text);
    shapeRef->modifyBound(boundOf(drawn));
}

// ---------------------------------------------------------------------------------------------

DrawAnywhereCtx::DrawAnywhereCtx()
{
    registerPointNatives();
    registerNative(QStringLiteral("endLine"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { endLine(); });
}

void DrawAnywhereCtx::endLine()
{
    // A stroke without points has nothing to place.
    if (points.isEmpty())
        return;
    const DrawnSvg drawn = writePolylineSvg(points, PolylineStyle::FreeHand);
    placeDrawing(drawn.text, boundOf(drawn));
    SingleDocUtil::instance()->commit();
    if (MainWindow *window = mainWindow())
        updateCanvas(window);
    points.clear();
}

// ---------------------------------------------------------------------------------------------

DrawPathCtx::DrawPathCtx(Writer writer)
    : m_writer(writer)
{
    registerPointNatives();
    registerNative(QStringLiteral("lineToZ"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { closed = true; });
    registerNative(QStringLiteral("endLine"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { endLine(); });
}

void DrawPathCtx::endLine()
{
    if (!points.isEmpty() && shapeRef)
        applyDrawing(shapeRef, m_writer(points, closed));
    points.clear();
}

DrawLineSegmentsCtx::DrawLineSegmentsCtx()
    : DrawPathCtx(&writeSegmentsSvg)
{
}

DrawBezierCtx::DrawBezierCtx()
    : DrawPathCtx(&writePathSvg)
{
}

// ---------------------------------------------------------------------------------------------

DrawBoxCtx::DrawBoxCtx(const QString &boxNative, Writer boxWriter, PolylineStyle lineStyle)
    : boxNative(boxNative)
{
    registerPointNatives();
    registerNative(QStringLiteral("endLine"), [this, lineStyle](QString, DataUnit *, int, QVector<DataUnit *> *) {
        if (!points.isEmpty() && shapeRef)
            applyDrawing(shapeRef, writePolylineSvg(points, lineStyle));
        points.clear();
    });
    registerNative(boxNative, [this, boxWriter](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
        if (!shapeRef)
            return;
        applyDrawing(shapeRef, boxWriter(argument(argc, args, 0), argument(argc, args, 1), argument(argc, args, 2),
                                         argument(argc, args, 3)));
    });
}

DrawRectCtx::DrawRectCtx()
    : DrawBoxCtx(QStringLiteral("rect"), &writeRectSvg, PolylineStyle::Filled)
{
}

DrawEllipseCtx::DrawEllipseCtx()
    : DrawBoxCtx(QStringLiteral("ellipse"), &writeEllipseSvg, PolylineStyle::Outline)
{
}

// ---------------------------------------------------------------------------------------------
// Made on first use, which is the construction of the tool's module at start-up: compiling the
// grammar needs the parser's own load-time objects, so it does not run at load.

namespace {
template <class C>
C *madeOnFirstUse()
{
    static C *ctx = new C();
    return ctx;
}
} // namespace

DrawAnywhereCtx *drawAnywhereCtx() { return madeOnFirstUse<DrawAnywhereCtx>(); }
DrawLineSegmentsCtx *drawLineSegmentsCtx() { return madeOnFirstUse<DrawLineSegmentsCtx>(); }
DrawRectCtx *drawRectCtx() { return madeOnFirstUse<DrawRectCtx>(); }
DrawEllipseCtx *drawEllipseCtx() { return madeOnFirstUse<DrawEllipseCtx>(); }
DrawBezierCtx *drawBezierCtx() { return madeOnFirstUse<DrawBezierCtx>(); }

}}}}} // namespace com::vorlen::pinwell::ui::basic
