// The outline's exports, started from its context menu ("导出(GIF)", "导出网页(html)"). Both walk
// the outline from the current row (nextEntry), show each topic's view (showTopic) and picture
// the canvas; they are not built yet, so the entries do nothing.
#include "tools/outline/classifytreeeditor.h"

void ClassifyTreeEditor::exportGif() {}

void ClassifyTreeEditor::exportHtml() {}
