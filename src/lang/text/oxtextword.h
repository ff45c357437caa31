// The markup editor's own grammar of the markup. Unlike OxTextML it accepts what is being typed
// (a mark without its ">", a name without its value, a string without its closing quote, a
// colour with some of its numbers, a lone backslash) and takes any property name, so that the
// editor can colour half-typed source and propose what may come at the cursor. It builds no unit
// tree: its rule actions build the colouring records below.
#pragma once

#include "lang/parser/oxbase.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

// A range of source characters (start and end inclusive) with the colour it is shown in, and the
// records of its parts in text order.
class OxSourceDecorate : public QObject {
public:
    explicit OxSourceDecorate(MyNode *owner);
    ~OxSourceDecorate() override; // deletes the colour and the whole subtree

    // Appends a part; the record owns it from then on.
    virtual void addChild(OxSourceDecorate *record);
    // An opaque colour of its own; returns the record.
    virtual OxSourceDecorate *setColor(int red, int green, int blue);

    int start = 0;
    int end = 0;
    QColor *color = nullptr; // owned; null: no colour of its own
    QVector<OxSourceDecorate *> *children;
    MyNode *owner; // the node the record was made for: a rule's node, or a keyword's; not owned
};

using DecorationVisitor = std::function<void(OxSourceDecorate *, std::function<void(OxSourceDecorate *)>)>;

// Calls visitor(record, cont) once; cont(r) walks r with the same visitor. The visitor decides
// where the walk goes on.
void walkDecorations(OxSourceDecorate *record, DecorationVisitor visitor);

class OxTextWord : public OxBase {
public:
    OxTextWord();

    // The one editor grammar, built on first use and kept until the program ends.
    static OxTextWord *instance();

    void buildRules() override;
    // The same builders as OxTextML offers.
    virtual RuleElement *repeatRef(QString name);
    virtual RuleElement *bracedOrPlain(RuleElement *element);
    virtual RuleElement *bracedRef(QString name);

    // Hands every leaf record of text, in text order, to callback; the records are freed before
    // this returns. False when the text does not match up to its end (then nothing is handed
    // over); true also for a text of blanks and comments only, which has no records.
    virtual bool decorate(QString text, const std::function<void(OxSourceDecorate *)> &callback);

    // Proposes what may be written at cursor: parses the text before it and calls callback with
    // where the text being completed starts, the candidate texts and the number of characters to
    // move the cursor back after inserting each. It may call several times; the last call holds
    // the answer, and there is none when the text before the cursor does not parse. fonts are
    // the families offered for "font:". The lists are freed after each call. The result is
    // whether the text before the cursor matched up to its end.
    virtual bool completeAt(QString text, int cursor, QVector<QString> *fonts,
                            const std::function<void(int, QVector<QString> *, QVector<int> *)> &callback);

    // The property names the editor knows, in the order completion offers them.
    static const QVector<QString> &propertyNames();

private:
    // The parse of a text and, when the whole text matched, its record tree; freed together.
    struct Records {
        Records() = default;
        ~Records();
        Records(const Records &) = delete;
        Records &operator=(const Records &) = delete;

        MyNode *tree = nullptr;
        OxSourceDecorate *root = nullptr;
        int end = 0;          // where the match ended
        bool matched = false; // only blanks and comments follow the match
    };
    std::unique_ptr<Records> parseRecords(const QString &text);
};

}}}} // namespace com::vorlen::lang::parser
