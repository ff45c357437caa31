// Splitting: a link split where it was double-clicked, into two links that meet in a new
// connection point; and the selected note split at a separator the user gives, into one note per
// piece, stacked where it stood.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class LinkRef;
}
namespace ui { namespace crud {

class SplitLink : public FeatureModule {};
class SplitNote : public FeatureModule {};
extern SplitLink *splitLinkModule;
extern SplitNote *splitNoteModule;

// The link module is built by the first OnSplitLink, which it handles; the note module starts with
// the program. Both stay.
void registerSplitLink();
void registerSplitNote();

// A connection point at window point (x, y) and two links through it, each with the split link's
// direction and layer; the split link goes with every placement it has. One undo step.
void splitLinkAt(MainWindow *window, double x, double y, doc::LinkRef *linkRef);
// With exactly one note placement selected: asks for a separator ("," offered; the escapes \n, \r,
// \t and \\ stand for their characters) and puts one note per piece of the text (empty pieces too)
// in its place, stacked 10 apart and centred on its old top, all selected. The placement goes, and
// its note with it when nothing else shows that note. Nothing on a cancel or an empty separator.
void splitNote(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
