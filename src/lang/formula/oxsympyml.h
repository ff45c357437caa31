// The formula notation: SymPy-like expressions, equations and relations in
// lines (";") of statements (","), plus "@" statements. One parse gives both
// the LaTeX display text and the node tree; the language object is made once
// and every entry point parses the whole text afresh.
#pragma once

#include "lang/formula/oxsympynode.h"
#include "lang/parser/oxbase.h"
#include "lang/svg/oxsvglanguage.h"

#include <QObject>
#include <QString>
#include <functional>

namespace com { namespace vorlen { namespace lang { namespace parser {

// What every rule action pushes: the display text and the rule's node.
class OxSymPyText : public QObject {
public:
    explicit OxSymPyText(OxSymPyNode *node);
    ~OxSymPyText() override; // frees the node unless it was taken

    // Stores the node; one held before is neither freed nor returned.
    virtual void setNode(OxSymPyNode *node);
    virtual OxSymPyNode *takeNode();

    QString latex;
    int columns = 0;                      // the column count of an array or matrix row
    CombinedNode *sourceNode = nullptr;   // valid while the parse tree lives
    OxSymPyNode *node;
};

class OxSymPyML : public OxSeparateBase {
public:
    // Made, with its grammar, on first use; lives until the program ends.
    static OxSymPyML *instance();

    void init() override;
    void buildRules() override;

    virtual QString identifierToLatex(QString identifier);
    virtual bool isValid(QString text);
    // Compares the SymPy texts of the node and of the parsed text.
    virtual bool matchesNode(OxSymPyNode *node, QString text);
    virtual QString latexText(QString text);
    // The root (rule rOxSymPy) of the parsed text, or null; the caller owns it.
    virtual OxSymPyNode *parseTree(QString text);
    virtual QString numPyText(QString text, bool derivativeNames);
    // The text rebuilt statement by statement, each expression's SymPy text
    // passed through fn; "语法错误" when the text does not parse.
    virtual QString transform(QString text, std::function<QString(QString)> fn);

    // The common parse of every entry point: the result of rOxSymPy, or null
    // when the text does not parse or no result came of it (parsed tells the
    // two apart). The caller deletes it.
    OxSymPyText *parseResult(const QString &text, bool *parsed = nullptr);

private:
    OxSymPyML();
    template <typename Language> friend Language *svg::languageInstance();
};

// Maps the statement structure of a parsed text and hands every expression's
// SymPy text to fn.
NodeMapper statementMapper(std::function<QString(QString)> fn);

}}}} // namespace com::vorlen::lang::parser
