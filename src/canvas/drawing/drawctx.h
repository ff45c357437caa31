// The state of the drawing in progress of each drawing tool, and the interpreter in which the
// tool's module runs its drawing scripts. The host functions registered there collect points and
// write the SVG of the drawing onto a shape of the current document; they never commit, except
// the free-hand stroke's endLine, which makes its shape only at the end.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "canvas/drawing/drawsvg.h"
#include "lang/parser/funclang.h"
#include "lang/parser/rulelang.h"
#include "docmodel/diagram/placements.h"

namespace com { namespace vorlen { namespace graphic { class Rect; } } }

namespace com { namespace vorlen { namespace pinwell {
namespace ui { namespace basic {

using ::com::vorlen::lang::parser::DataUnit;
using ::com::vorlen::lang::parser::FuncLang;
using ::com::vorlen::lang::parser::NativeFunction;
using ::com::vorlen::lang::parser::RuleLang;

// What every tool context shares: its own interpreter of the drawing-script language and the
// points collected by goto and lineTo.
class DrawScriptCtx : public QObject {
public:
    ~DrawScriptCtx() override;

    // Parses the complete script and runs its main function.
    void run(const QString &script);

    FuncLang *funcLang = nullptr;
    DrawPoints points;
    // The points the last run drew all coincide: such a drawing shows nothing and could be
    // neither seen nor selected.
    bool coincident = false;

    // Argument i as a whole number; a missing argument or a text that is no number counts as 0.
    static int argument(int argc, const QVector<DataUnit *> *args, int i);

protected:
    DrawScriptCtx();
    void registerNative(const QString &name, NativeFunction native);
    // goto(x, y) starts the list anew with its point; lineTo(x, y) appends one.
    void registerPointNatives();

private:
    // The compiler of the interpreter's grammar, kept as long as the interpreter.
    RuleLang *m_ruleLang = nullptr;
};

// The placement made for a new drawing: a shape (with the given svg) and its placement with the
// given bound (taken over), no border, its own transparent background, a fixed background
// placement when the configuration draws on the background, on top of the z-order. Every change
// is recorded in the open transaction; nothing is committed.
doc::ShapeRef *placeDrawing(const QString &svg, ::com::vorlen::graphic::Rect *bound);

// Writes the svg onto the placement's shape and the box, grown by 2, as the placement's bound;
// nothing without a placement or shape.
void applyDrawing(doc::ShapeRef *shapeRef, const DrawnSvg &drawn);

// The document as a placement tool's press found it, so that a drawing without extent can be
// taken back.
struct DrawingStart {
    int transactionMark = 0;
    bool modified = false;
};
// Taken at the press, before the placement is made.
DrawingStart drawingStart();
// Undoes what the drawing recorded since its start, and gives the document its modified flag
// (and the window its title) back: no shape, no undo step, no change.
void takeBackDrawing(const DrawingStart &start);

// The free-hand tool: endLine makes a new shape from the stroke and commits it.
class DrawAnywhereCtx : public DrawScriptCtx {
public:
    DrawAnywhereCtx();

    QString script;
    int lastX = 0;
    int lastY = 0;
    bool drawing = false;

private:
    void endLine();
};

// The polyline and smoothed-path tools: a figure of vertices, closed by lineToZ.
class DrawPathCtx : public DrawScriptCtx {
public:
    // Guarded: a drawing whose placement went away (a new document opened by a key while the
    // button is held) writes nowhere.
    QPointer<doc::ShapeRef> shapeRef;
    DrawingStart start;
    QString script;
    int currentX = 0;
    int currentY = 0;
    int lastX = 0;
    int lastY = 0;
    bool closed = false;
    bool drawing = false;
    bool vertexAdded = false;

protected:
    using Writer = DrawnSvg (*)(const DrawPoints &, bool closed);
    explicit DrawPathCtx(Writer writer);

private:
    void endLine();
    Writer m_writer;
};

class DrawLineSegmentsCtx : public DrawPathCtx {
public:
    DrawLineSegmentsCtx();
};

class DrawBezierCtx : public DrawPathCtx {
public:
    DrawBezierCtx();
};

// The rectangle and ellipse tools: one call of their box native with two corners.
class DrawBoxCtx : public DrawScriptCtx {
public:
    // Guarded: a drawing whose placement went away (a new document opened by a key while the
    // button is held) writes nowhere.
    QPointer<doc::ShapeRef> shapeRef;
    DrawingStart start;
    int currentX = 0;
    int currentY = 0;
    int startX = 0;
    int startY = 0;
    bool drawing = false;

    // The native the tool's scripts call: "rect" or "ellipse".
    const QString boxNative;

protected:
    using Writer = DrawnSvg (*)(int x1, int y1, int x2, int y2);
    DrawBoxCtx(const QString &boxNative, Writer boxWriter, PolylineStyle lineStyle);
};

class DrawRectCtx : public DrawBoxCtx {
public:
    DrawRectCtx();
};

class DrawEllipseCtx : public DrawBoxCtx {
public:
    DrawEllipseCtx();
};

// The contexts, made on first use and kept until the program ends.
DrawAnywhereCtx *drawAnywhereCtx();
DrawLineSegmentsCtx *drawLineSegmentsCtx();
DrawRectCtx *drawRectCtx();
DrawEllipseCtx *drawEllipseCtx();
DrawBezierCtx *drawBezierCtx();

}} // namespace ui::basic
}}} // namespace com::vorlen::pinwell
