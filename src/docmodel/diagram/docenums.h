// The enumerations of the diagram's style and formula properties. Properties keep them as ints;
// files and recorded operations carry them as the enumerators' texts (SingleDocUtil converts).
#pragma once

namespace com { namespace vorlen { namespace pinwell { namespace doc {

enum class Alignment { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
enum class NoteOutline { None = 0, Rect = 1, RoundRect = 2, Ellipse = 3, Hexagon = 4, Diamond = 5 };
enum class RenderMode { LaTeX = 0, AsciiMath = 1 };
enum class TextMode { PURE_TEXT = 0, OX_TEXT = 1 };
enum class MindArrangement { LeftAndRight = 0, TopAndBottom = 1, VertToHorz = 2, HorzToVert = 3 };
enum class MindLinkMode { Line = 0, Tangent = 1 };
enum class ShapeRefMLMode { LATEX = 0, SYMPY = 1, SYMPY_EX = 2, PYTHON = 3 };

}}}} // namespace com::vorlen::pinwell::doc
