// The rich-text markup of notes: its grammar, declared in code, whose rule actions build the
// unit tree of oxtextunits.h, and the layout entry point of the canvas and the editors.
#pragma once

#include "lang/parser/oxbase.h"
#include "lang/text/markuplayout.h"
#include "lang/text/markuppaint.h"
#include "lang/text/oxtextunits.h"

#include <QStack>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class NoteRef;
}}}} // namespace com::vorlen::pinwell::doc
namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace math {
class MathUnit;
}}}}}} // namespace com::vorlen::pinwell::ui::formula::math

namespace com { namespace vorlen { namespace lang { namespace parser {

// A markup text parsed as a whole together with the unit tree built from it. Units point into
// the parse tree, so the two are kept and freed together.
class OxTextParse {
public:
    OxTextParse() = default;
    ~OxTextParse();
    OxTextParse(const OxTextParse &) = delete;
    OxTextParse &operator=(const OxTextParse &) = delete;

    MyNode *tree = nullptr; // null unless the whole text matched
    com::vorlen::pinwell::ui::formula::text::OxText *root = nullptr;
};

using com::vorlen::pinwell::ui::formula::text::MarkupFillCallback;
using com::vorlen::pinwell::ui::formula::text::MarkupLineCallback;
using com::vorlen::pinwell::ui::formula::text::MarkupTextCallback;

class OxTextML : public OxBase {
public:
    OxTextML();

    // The one language object, built on first use and kept until the program ends.
    static OxTextML *instance();

    void buildRules() override;
    // A choice of the rule in braces and the bare rule.
    virtual RuleElement *repeatRef(QString name);
    // The same for an element instead of a rule.
    virtual RuleElement *bracedOrPlain(RuleElement *element);
    // The rule in braces.
    virtual RuleElement *bracedRef(QString name);

    // Fills the root style of a unit tree from the current document's style and lays the tree
    // out; note resolves the includes.
    virtual void applyStyle(com::vorlen::pinwell::ui::formula::text::OxText *root,
                            com::vorlen::pinwell::doc::Note *note);

    // Parses the text, lays it out with the document's style and hands every visible piece to
    // the callbacks, in text order; note resolves the includes. False when the text does not
    // parse to its end: then no callback is called.
    virtual bool paintText(const QString &markup, com::vorlen::pinwell::doc::Note *note, MarkupTextCallback text,
                           MarkupLineCallback line, MarkupFillCallback fill, MarkupLineCallback frame,
                           MarkupLineCallback gridLine);
    // applyStyle, then the paint walk from the root.
    virtual void layoutUnits(com::vorlen::pinwell::ui::formula::text::OxText *root,
                             com::vorlen::pinwell::doc::Note *note, MarkupTextCallback text, MarkupLineCallback line,
                             MarkupFillCallback fill, MarkupLineCallback frame, MarkupLineCallback gridLine);
    // Lays a freshly parsed tree out for the placement (afterwards the root's feature holds the
    // text's width and height) and brings the placement's include records in step with the
    // includes of the text: each include's record gets the include's box and moves the element
    // it shows over it; a missing record is made, records of includes that are gone are
    // removed. Every change is recorded in the document's open transaction.
    virtual void measureText(com::vorlen::pinwell::ui::formula::text::OxText *root,
                             com::vorlen::pinwell::doc::NoteRef *noteRef);

    // The tree's root when it is a unit of kind 12, else null (also for a null tree). A guarded
    // wait unit listens to a Maxima walk over the tree and hears one firing only, the root's.
    virtual com::vorlen::pinwell::ui::formula::math::MathUnit *mathWalk(
        com::vorlen::pinwell::ui::formula::math::MathUnit *tree);

    // Parses text from its start with the start rule; tracked switches on furthest-position
    // tracking. The result holds a tree and a root only when the whole text matched (blanks and
    // comments may follow).
    std::unique_ptr<OxTextParse> parseUnits(const QString &text, bool tracked = false);

    // Source operations of the markup editor (oxtextsource.cpp).

    // The range (first and last character, inclusive) of the element before (Qt::Key_Left),
    // around (Qt::Key_Up) or after (Qt::Key_Right) the selection from start to end (inclusive;
    // both the cursor when nothing is selected). The callback hears at most once, and never for
    // a text that does not parse.
    virtual void selectElement(QString text, int key, int start, int end,
                               const std::function<void(int, int)> &callback);
    // The walk of selectElement over the unit tree of a parse that is still alive.
    virtual void selectInTree(com::vorlen::pinwell::ui::formula::text::OxText *root, int key, int start, int end,
                              const std::function<void(int, int)> &callback);
    // How far a parse of the first length characters gets; when past 0, the callback hears the
    // position and the rule stacks reached there first.
    virtual int errorPosition(QString text, int length,
                              const std::function<void(int, QVector<QStack<NamedRule *> *> *)> &callback);
    // text count times; empty for a count of 0 or less.
    virtual QString repeatText(QString text, int count);
    // The text rewritten in one layout: one mark per line, indented by TAB per level, style
    // properties sorted one per line, runs at the start of their line closed by "\$", comments
    // gone. A text that does not parse comes back unchanged.
    virtual QString formatSource(QString text);
    // The markup of a unit tree parsed from source whose parse tree is still alive.
    virtual QString toMarkup(QString source, com::vorlen::pinwell::ui::formula::text::OxText *root);
};

}}}} // namespace com::vorlen::lang::parser
