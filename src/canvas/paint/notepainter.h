// Painting one placed note, and fitting a note's bound to its text. Plain text is laid out here
// by a character walk that wraps at the note's inner width; markup is laid out and walked by the
// markup language, which calls back for every piece. The in-place editor relies on the plain
// layout: it receives every painted line through the line hooks.
#pragma once

#include <QObject>

#include "docmodel/diagram/diagram.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QFontMetrics;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// One painted line of a plain-text note, as the line hooks receive it.
class PaintLineSelectedInfo : public QObject {
public:
    int x = 0;        // left x of the line, alignment applied
    int baseline = 0; // baseline y
    int width = 0;    // pixel width of the line's characters
    int height = 0;   // line height minus 3
    // The line's text is the lastIndex - firstIndex + 1 characters of the note text from
    // firstIndex (none after a final line feed: firstIndex is then one past lastIndex).
    int firstIndex = 0;
    int lastIndex = -1;
    const QFontMetrics *metrics = nullptr; // the metrics the line was measured with; not owned
};

// Paints the note placement in document coordinates. documentMetrics are those of the document
// font, which the caller has also set as the painter's font. A connection point is painted as
// such; hooks fire only with fireHooks.
void paintNote(MainWindow *window, QPainter *painter, const QFontMetrics *documentMetrics, doc::NoteRef *noteRef,
               bool fireHooks);

// Fits the width and height of the note's bound to its text (left and top stay), through the
// recorded modify operation; a markup note also brings its include records in step, and one
// that no longer fits automatically keeps a width wider than its text. A markup text that does
// not parse leaves the bound as it is. Painted and measured plain text break
// their lines at the same characters.
void measureNoteText(doc::NoteRef *noteRef);

}}}}} // namespace com::vorlen::pinwell::ui::basic
