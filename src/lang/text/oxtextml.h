// The rich-text markup of notes: its grammar, declared in code, whose rule actions build the
// unit tree of oxtextunits.h, and the layout entry point of the canvas and the editors.
#pragma once

#include "lang/parser/oxbase.h"
#include "lang/text/markuplayout.h"
#include "lang/text/oxtextunits.h"

#include <QString>
#include <memory>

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

    // Parses text from its start with the start rule; tracked switches on furthest-position
    // tracking. The result holds a tree and a root only when the whole text matched (blanks and
    // comments may follow).
    std::unique_ptr<OxTextParse> parseUnits(const QString &text, bool tracked = false);
};

}}}} // namespace com::vorlen::lang::parser
