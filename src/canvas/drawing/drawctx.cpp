/*
 * Runs drawing scripts whose host functions gather points and turn them into SVG on a shape of the
 * document. goto and lineTo fill the point list; endLine or a box native hands the geometry to an
 * SVG writer and stores the result through applyDrawing. Placement tools take drawingStart before
 * placeDrawing, rerun scripts as the pointer moves, then commit or call takeBackDrawing. The
 * free-hand context instead creates and commits its shape in endLine. Each context is one lasting
 * object, so its fields carry over from run to run.
 */
#include "canvas/drawing/drawctx.h"

#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rect.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/parser/rulelang.h"

#include <QColor>
#include <algorithm>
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
    // The subtraction is done in 64 bits before the cap: 10 to 30 gives 22, while -2000000000 to
    // 2000000000 would give 4000000002 and is cut to the largest int.
    return int(std::min<qint64>(qint64(max) - min + 2, std::numeric_limits<int>::max()));
}

Rect *boundOf(const DrawnSvg &drawn)
{
    return new Rect(drawn.minX, drawn.minY, extent(drawn.minX, drawn.maxX), extent(drawn.minY, drawn.maxY));
}

// True for no points too.
bool allCoincide(const DrawPoints &points)
{
    // first() is reached only from inside the predicate, so an empty list does not touch it.
    return std::all_of(points.begin(), points.end(), [&](const QPoint &p) { return p == points.first(); });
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
    // The interpreter was created by the rule compiler, so it goes first.
    delete funcLang;
    delete m_ruleLang;
}

void DrawScriptCtx::run(const QString &script)
{
    // Reset before the script runs, because only endLine and the box native set it; a script that
    // calls neither leaves it false.
    coincident = false;
    funcLang->parse(QString(), script);
    funcLang->loadProgram();
}

int DrawScriptCtx::argument(int argc, const QVector<DataUnit *> *args, int i)
{
    // The count reported by the interpreter and the real list size are both checked, since either
    // may be the smaller one.
    if (!args || i < 0 || i >= argc || i >= args->size() || !args->at(i))
        return 0;
    // toInt gives 0 for text that is not a whole int, so "12" is 12 but "12.5" is 0.
    return args->at(i)->text.toInt();
}

void DrawScriptCtx::registerNative(const QString &name, NativeFunction native)
{
    funcLang->natives->insert(name, std::move(native));
}

void DrawScriptCtx::registerPointNatives()
{
    registerNative(QStringLiteral("goto"), [this](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
        // Starting anew here lets a whole script be replayed for each preview without piling up
        // the points of the run before.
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
    // The placement has to leave the document's default style for its own border and background to
    // count.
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
    // Text and bound are replaced together, so the placement's box keeps matching the drawing
    // after each preview run.
    shapeRef->shape()->modifySvg(drawn.text);
    shapeRef->modifyBound(boundOf(drawn));
}

DrawingStart drawingStart()
{
    DrawingStart start;
    // The mark must precede placeDrawing: a later one would leave the new shape in place when the
    // transaction is reverted to it.
    start.transactionMark = SingleDocUtil::instance()->transactionMark();
    start.modified = ConfigUtil::currentConfig()->props()->modified();
    return start;
}

void takeBackDrawing(const DrawingStart &start)
{
    SingleDocUtil::instance()->revertTransactionTo(start.transactionMark);
    config::ConfigProps *props = ConfigUtil::currentConfig()->props();
    // A document that was already modified at the press stays so; the flag is cleared only if this
    // drawing was what set it.
    if (start.modified || !props->modified())
        return;
    props->setModified(false);
    OnUpdateCurrentDocument::fire(mainWindow(), false);
}

// ---------------------------------------------------------------------------------------------

DrawAnywhereCtx::DrawAnywhereCtx()
{
    registerPointNatives();
    registerNative(QStringLiteral("endLine"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { endLine(); });
}

void DrawAnywhereCtx::endLine()
{
    // A stroke without extent (a click) has nothing to show.
    coincident = allCoincide(points);
    if (coincident) {
        // The points are dropped on this path too, so no stroke leaves its points behind.
        points.clear();
        return;
    }
    const DrawnSvg drawn = writePolylineSvg(points, PolylineStyle::FreeHand);
    placeDrawing(drawn.text, boundOf(drawn));
    // The shape was made just above, so the whole stroke is one commit, and a click commits
    // nothing.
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
    // This only sets the flag; endLine reads it, so a script has to call lineToZ before endLine.
    // No run clears it: the tool's mouse press does.
    registerNative(QStringLiteral("lineToZ"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { closed = true; });
    registerNative(QStringLiteral("endLine"), [this](QString, DataUnit *, int, QVector<DataUnit *> *) { endLine(); });
}

void DrawPathCtx::endLine()
{
    coincident = allCoincide(points);
    // The guarded pointer turns null when the placement is destroyed, and the run then only
    // updates coincident and empties the list.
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
    // The line style is captured by value, as the constructor's parameter is gone when a script
    // calls this.
    registerNative(QStringLiteral("endLine"), [this, lineStyle](QString, DataUnit *, int, QVector<DataUnit *> *) {
        coincident = allCoincide(points);
        if (!points.isEmpty() && shapeRef)
            applyDrawing(shapeRef, writePolylineSvg(points, lineStyle));
        points.clear();
    });
    // Unlike endLine, the box native writes at once from its four arguments and does not use the
    // point list.
    registerNative(boxNative, [this, boxWriter](QString, DataUnit *, int argc, QVector<DataUnit *> *args) {
        const int x1 = argument(argc, args, 0);
        const int y1 = argument(argc, args, 1);
        const int x2 = argument(argc, args, 2);
        const int y2 = argument(argc, args, 3);
        // Both axes must match: (5, 5) to (5, 5) is a click, but (5, 5) to (5, 40) still counts as
        // a drawing.
        coincident = x1 == x2 && y1 == y2;
        if (shapeRef)
            applyDrawing(shapeRef, boxWriter(x1, y1, x2, y2));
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
    // The static belongs to one instantiation, so there is one object per context class. It is not
    // deleted, which keeps the this pointers captured by its natives valid.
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
