// The grammar of the formula notation and the actions that build each rule's
// display text and node. Rules are defined in a fixed order; the first is the
// start rule, and the keyword order of the tokeniser follows a walk from it.
#include "lang/formula/formulaemitters.h"
#include "lang/formula/oxsympyml.h"

#include <initializer_list>

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

using Texts = QVector<OxSymPyText *>;

QVector<RuleElement *> *list(std::initializer_list<RuleElement *> elements)
{
    return new QVector<RuleElement *>(elements);
}

Key *key(const char *text, int repeat = RepeatMode::Once) { return new Key(repeat, QString::fromLatin1(text)); }

// A keyword whose token also reads as a number or a name.
Key *sharedKey(const char *text) { return new Key(RepeatMode::Once, QString::fromLatin1(text), 1); }

TheSeq *seq(int repeat, std::initializer_list<RuleElement *> elements) { return new TheSeq(repeat, list(elements)); }

TextOr *oneOf(std::initializer_list<RuleElement *> alternatives, int repeat = RepeatMode::Once)
{
    return new TextOr(repeat, list(alternatives));
}

TextOr *keyChoice(std::initializer_list<const char *> words, int repeat = RepeatMode::Once)
{
    auto *alternatives = new QVector<RuleElement *>;
    for (const char *w : words)
        alternatives->append(key(w));
    return new TextOr(repeat, alternatives);
}

MyNode *firstLeaf(MyNode *n)
{
    while (n) {
        QVector<MyNode *> *kids = nodeChildren(n);
        if (!kids)
            return n;
        n = kids->isEmpty() ? nullptr : kids->first();
    }
    return nullptr;
}

QString leafText(MyNode *n)
{
    n = firstLeaf(n);
    if (auto *s = dynamic_cast<SymbolNode *>(n))
        return s->text;
    if (auto *t = dynamic_cast<TextNode *>(n))
        return t->text;
    return QString();
}

QVector<MyNode *> partsOf(MyNode *n)
{
    QVector<MyNode *> *kids = nodeChildren(n);
    return kids ? *kids : QVector<MyNode *>();
}

QString joinLatex(const Texts &texts, const QString &separator)
{
    QString out;
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += texts.at(i)->latex;
    }
    return out;
}

QString eachAfter(const Texts &texts, const QString &before)
{
    QString out;
    for (OxSymPyText *t : texts)
        out += before + t->latex;
    return out;
}

QString withoutBraces(QString text) { return text.remove(QLatin1Char('{')).remove(QLatin1Char('}')); }

// One run of a rule action: reads the parse nodes of the rule's elements and
// the results each produced, then collects; composes the new result; pushes it.
class Step {
public:
    Step(CbContext *context, CombinedNode *source, const QString &rule)
        : context_(context), out_(new OxSymPyText(new OxSymPyNode(rule)))
    {
        out_->sourceNode = source;
        for (int i = 0; i < context->childCount(); ++i) {
            CbContext *c = context->child(i);
            elements_.append(c->node);
            c->collect();
            Texts own;
            for (void *r : *c->results)
                own.append(static_cast<OxSymPyText *>(r));
            perElement_.append(own);
        }
        context->collect();
        for (void *r : *context->results)
            results_.append(static_cast<OxSymPyText *>(r));
    }

    int elementCount() const { return elements_.size(); }
    MyNode *element(int i) const { return elements_.value(i); }
    QString word(int i) const { return leafText(element(i)); }
    const Texts &results() const { return results_; }
    Texts resultsOf(int element) const { return perElement_.value(element); }
    QString latex(int i) const { return i < results_.size() ? results_.at(i)->latex : QString(); }

    QString &display() { return out_->latex; }
    OxSymPyNode *node() { return out_->node; }

    // Hangs a result's node under the key ("" for none).
    void take(const QString &key, OxSymPyText *result)
    {
        OxSymPyNode *n = result ? result->takeNode() : nullptr;
        if (!n)
            return;
        if (key.isEmpty())
            node()->addChild(n);
        else
            node()->addChild(key, n);
    }
    void takeEach(const QString &key, const Texts &results)
    {
        for (OxSymPyText *r : results)
            take(key, r);
    }
    void takeAt(const QString &key, int i) { take(key, results_.value(i)); }
    // A leaf whose rule name is its key.
    void leaf(const QString &key, const QString &text) { node()->addChild(key, new OxSymPyNode(key, text)); }

    bool push()
    {
        context_->clearResults();
        context_->clear();
        context_->results->append(out_);
        return true;
    }

private:
    CbContext *context_;
    OxSymPyText *out_;
    QVector<MyNode *> elements_;
    QVector<Texts> perElement_;
    Texts results_;
};

using Compose = std::function<void(Step &)>;

RuleAction action(const QString &rule, Compose compose)
{
    return [rule, compose](CbContext *c, CombinedNode *source) {
        Step s(c, source, rule);
        compose(s);
        return s.push();
    };
}

const RuleAction passThrough = [](CbContext *, CombinedNode *) { return true; };

// Statements of one directive keyword.
Compose keywordStatement(const QString &display)
{
    return [display](Step &s) { s.display() = display; };
}

// "begin array" blocks: a label, then every result on its own row.
Compose labelledArray(const QString &label, const QString &key)
{
    return [label, key](Step &s) {
        s.display() = R"(\begin{array}{l})" + label + eachAfter(s.results(), R"( \\ )") + R"(\end{array})";
        s.takeEach(key, s.results());
    };
}

Compose variableList(const QString &label)
{
    return [label](Step &s) {
        s.display() = label + joinLatex(s.results(), R"( ,\, )");
        s.takeEach("rVariant", s.results());
    };
}

QString endType(const QString &bracket, const char *closed) { return bracket == closed ? "close" : "open"; }

// The rules whose display text is still the plain list of their parts; their
// nodes already carry the keys the emitters read.
void listDisplay(Step &s) { s.display() = "{" + joinLatex(s.results(), R"(,\,)") + "}"; }

// Result k hangs under prefix[k], the results after the prefix under cycle in turn.
void hangKeyed(Step &s, const QStringList &prefix, const QStringList &cycle)
{
    for (int k = 0; k < s.results().size(); ++k) {
        const int c = k - prefix.size();
        if (c < 0)
            s.takeAt(prefix.at(k), k);
        else if (!cycle.isEmpty())
            s.takeAt(cycle.at(c % cycle.size()), k);
    }
}

Compose keyed(QStringList prefix, QStringList cycle = QStringList())
{
    return [prefix, cycle](Step &s) {
        listDisplay(s);
        hangKeyed(s, prefix, cycle);
    };
}

void composeSymbol(Step &s)
{
    // [ "in" interval ] [ rows "*" columns ]: which of the two is there
    const int n = s.elementCount();
    const bool interval = n == 3 || (n == 2 && dynamic_cast<SymbolNode *>(firstLeaf(s.element(1))));
    const bool dimensions = n == 3 || (n == 2 && !interval);
    QString fromType, toType;
    if (interval) {
        const QVector<MyNode *> parts = partsOf(s.element(1));
        fromType = endType(leafText(parts.value(1)), "[");
        toType = endType(leafText(parts.value(5)), "]");
    }
    int r = 0;
    s.display() = s.latex(r++);
    OxSymPyText *from = nullptr, *to = nullptr, *rows = nullptr, *cols = nullptr;
    if (interval) {
        s.display() += R"( \in )" + QString(fromType == "close" ? "[" : "(") + s.latex(r) + R"(,\,)" +
                       s.latex(r + 1) + (toType == "close" ? "]" : ")");
        from = s.results().value(r++);
        to = s.results().value(r++);
    }
    if (dimensions) {
        s.display() += "_{" + s.latex(r) + R"(\times)" + s.latex(r + 1) + "}";
        rows = s.results().value(r++);
        cols = s.results().value(r++);
    }
    s.takeAt("rVariant", 0);
    if (interval) {
        s.take("rFrom", from);
        s.leaf("rFromType", fromType);
        s.take("rTo", to);
        s.leaf("rToType", toType);
    }
    if (dimensions) {
        s.take("rRow", rows);
        s.take("rCol", cols);
    }
}

void composeSymbols(Step &s)
{
    const QString word = s.word(0);
    const QString label = word == "@var" ? "@var:" : word == "@fun" ? "@function:" : "@parameter:";
    s.display() = R"(\begin{array}{l})" + label + eachAfter(s.results(), R"( \\ )") + R"(\end{array})";
    s.leaf("rType", word);
    s.takeEach("rSymbol", s.results());
}

void composeShape(Step &s)
{
    const QString word = s.word(0);
    s.display() = word + eachAfter(s.results(), R"( \, )");
    s.leaf("rType", word);
    s.takeEach("rVariant", s.results());
}

void composeDataFile(Step &s)
{
    s.node()->nodeText = s.word(1);
    s.display() = "@file:" + s.node()->nodeText;
}

void composeLinspace(Step &s)
{
    const QString fromType = endType(s.word(1), "[");
    const QString toType = endType(s.word(7), "]");
    s.display() = R"(@linspace\,)" + QString(fromType == "close" ? "[" : "(") + s.latex(0) + R"(,\,)" + s.latex(1) +
                  R"(,\,)" + s.latex(2) + (toType == "close" ? "]" : ")");
    s.leaf("rFromType", fromType);
    s.takeAt("rFrom", 0);
    s.takeAt("rCount", 1);
    s.takeAt("rTo", 2);
    s.leaf("rToType", toType);
}

void composeData(Step &s)
{
    // Without the limit group the fourth element is the ")" keyword.
    const bool limits = s.elementCount() > 3 && !dynamic_cast<SymbolNode *>(s.element(3));
    const int firstEntry = limits ? 3 : 1;
    // The entries in one column; the laid-out table comes with the display rules.
    s.display() = R"(\begin{array}{l}@data:\\\begin{array}{l})" +
                  joinLatex(s.results().mid(firstEntry), R"( \\ )") + R"(\end{array}\end{array})";
    s.takeAt("rCol", 0);
    if (limits) {
        s.takeAt("rMaxRow", 1);
        s.takeAt("rMaxCol", 2);
    }
    s.takeEach("rExpr", s.results().mid(firstEntry));
}

void composeNumSolve(Step &s)
{
    const Texts unknowns = s.resultsOf(2);
    const Texts starts = s.resultsOf(4);
    s.display() = R"(@nsolve \, \{ \,)" + joinLatex(unknowns, R"( \, )") + R"(\, \} \, [ \\)" +
                  joinLatex(starts, R"( \\ )") + R"(\\ ])";
    s.takeEach("rVariant", unknowns);
    s.takeEach("rSolveInit", starts);
}

void composeSolveInit(Step &s)
{
    QStringList signs;
    for (MyNode *repetition : partsOf(s.element(0)))
        signs << (dynamic_cast<SymbolNode *>(partsOf(repetition).value(0)) ? "-" : "");
    QStringList shown;
    for (int i = 0; i < s.results().size(); ++i)
        shown << signs.value(i) + s.latex(i);
    s.display() = shown.join(R"( \,\, )");
    for (int i = 0; i < s.results().size(); ++i)
        s.leaf("rSign", signs.value(i));
    s.takeEach("rValue", s.results());
}

void composeReplace(Step &s)
{
    s.display() = R"(@replace \, \{)" + eachAfter(s.results(), R"( \\ )") + R"( \\ \})";
    s.takeEach("rReplacePair", s.results());
}

void composeInequation(Step &s)
{
    static const QHash<QString, QString> pieces{
        {"ne", R"(\,\ne\,)"}, {"lt", R"(\,\lt\,)"}, {"le", R"(\,\le\,)"}, {"gt", R"(\,\gt\,)"}, {"ge", R"(\,\ge\,)"}};
    const QString word = relationWord(s.word(1));
    s.display() = s.latex(0) + pieces.value(word) + s.latex(1);
    s.takeAt("rLeft", 0);
    s.node()->addChild("rOp", new OxSymPyNode("rRelation", word));
    s.takeAt("rRight", 1);
}

void composeMulti(Step &s)
{
    QStringList ops;
    for (MyNode *pair : partsOf(s.element(1)))
        ops << leafText(pair);
    QString shown = s.latex(0);
    for (int i = 0; i < ops.size(); ++i) {
        if (ops.at(i) == "*")
            shown += R"( \cdot )" + s.latex(i + 1);
        else
            shown = R"(\frac{\,)" + shown + R"(\,}{\,)" + s.latex(i + 1) + R"(\,})";
    }
    s.display() = shown;
    s.takeAt("rFirst", 0);
    for (int i = 0; i < ops.size(); ++i) {
        s.leaf("rOp", ops.at(i));
        s.takeAt("rRightFirstExpr", i + 1);
    }
}

void composeRightFirstExpr(Step &s)
{
    QString signs;
    for (MyNode *sign : partsOf(s.element(0))) {
        s.leaf("rSign", leafText(sign));
        signs += leafText(sign);
    }
    if (s.results().size() > 1)
        s.display() = "{{" + signs + s.latex(0) + "}^" + s.latex(1) + "}";
    else
        s.display() = "{" + signs + s.latex(0) + "}";
    s.takeAt("rSingleExpr", 0);
    s.takeAt("rRightFirstExpr", 1);
}

void composeConst(Step &s)
{
    static const QHash<QString, QString> shown{
        {"oo", R"({\infty})"},        {"pi", R"({\operatorname \pi})"}, {"I", R"({\operatorname i})"},
        {"E", R"({\operatorname e})"}, {"i", R"({\operatorname i})"},   {"j", R"({\operatorname j})"}};
    const QString word = s.word(0);
    s.display() = shown.value(word);
    s.leaf("rConst", word);
}

void composeFuncCall(Step &s)
{
    const QString name = s.latex(0);
    const QString bare = withoutBraces(name).remove(QLatin1Char('_'));
    // Delta(u) and gradient(u) are operators on their first argument.
    const QString op = bare == R"(\varDelta)" ? R"(\Delta)" : bare == "gradient" ? R"(\nabla)" : QString();
    if (!op.isEmpty()) {
        s.display() = "{" + op + s.latex(1) + "}";
        s.takeAt("rVariant", 0);
        s.takeAt("rExpr", 1);
        return;
    }
    s.display() = "{" + name + R"(\left()" + joinLatex(s.results().mid(1), R"(,\,)") + R"(\right))" + "}";
    s.takeAt("rVariant", 0);
    s.takeEach("rExpr", s.results().mid(1));
}

void composeNatural(Step &s)
{
    s.node()->nodeText = s.word(0);
    s.display() = "{" + s.node()->nodeText + "}";
}

void composeDecimals(Step &s)
{
    s.display() = "{" + s.word(0) + "}";
    s.leaf("rValue", s.word(0));
}

// Function and calculus rules with a leaf among their keyed children.
void composeInt(Step &s)
{
    listDisplay(s);
    s.leaf("rOp", s.word(0));
    hangKeyed(s, {"rExpr"}, {"rVariant", "rFrom", "rTo"});
}

void composeDerivative(Step &s)
{
    bool partial = false;
    for (MyNode *repetition : partsOf(s.element(3))) {
        // with the "+" written, the fourth part of a repetition is that keyword
        if (dynamic_cast<SymbolNode *>(partsOf(repetition).value(3))) {
            partial = true;
            break;
        }
    }
    listDisplay(s);
    s.takeAt("rExpr", 0);
    s.leaf("rPatial", partial ? "+" : "");
    for (int k = 1; k < s.results().size(); ++k)
        s.takeAt(k % 2 ? "rVariant" : "rNatural", k);
}

void composeO(Step &s)
{
    listDisplay(s);
    s.leaf("rOp", s.word(0));
    s.takeAt("rExpr", 0);
}

void composeLim(Step &s)
{
    // all nine elements: the direction was written
    QString side;
    if (s.elementCount() == 9)
        side = leafText(partsOf(s.element(7)).value(1)).remove(QLatin1Char('\''));
    listDisplay(s);
    hangKeyed(s, {"rExpr", "rVariant", "rTo"}, {});
    s.leaf("rSide", side);
}

} // namespace

void OxSymPyML::buildRules()
{
    buildSharedClasses();
    const int Once = RepeatMode::Once;
    const int Many = RepeatMode::ZeroOrMore;
    const int Some = RepeatMode::OneOrMore;
    const int Maybe = RepeatMode::Optional;
    auto R = [this](const char *name) { return ruleRef(QString::fromLatin1(name)); };
    auto rule = [this](const char *name, QVector<RuleElement *> *elements, const Compose &compose) {
        defineRule(QString::fromLatin1(name), RuleElementKind::TheSeq, RepeatMode::Once, elements,
                   action(QString::fromLatin1(name), compose));
    };
    auto choiceRule = [this](const char *name, std::initializer_list<const char *> alternatives) {
        auto *refs = new QVector<RuleElement *>;
        for (const char *a : alternatives)
            refs->append(ruleRef(QString::fromLatin1(a)));
        defineRule(QString::fromLatin1(name), RuleElementKind::TextOr, RepeatMode::Once, refs, passThrough);
    };
    // "(" rExpr ")" after a function keyword
    auto call = [&](const char *word) { return list({key(word), key("("), R("rExpr"), key(")")}); };
    auto bracketed = [&](const char *word) {
        return list({key(word), key("{"), seq(Some, {R("rVariant")}), key("}")});
    };
    auto ruleOfCall = [&](const char *name, const char *word) { rule(name, call(word), keyed({"rExpr"})); };

    rule("rOxSymPy", list({R("rLines")}), [](Step &s) {
        s.display() = joinLatex(s.results(), QString());
        s.takeEach(QString(), s.results());
    });
    rule("rLines", list({R("rLine"), seq(Many, {key(";"), R("rLine")}), key(";", Maybe)}), [](Step &s) {
        s.display() = R"(\begin{array}{l})" + joinLatex(s.results(), R"( \\\\ )") + R"(\end{array})";
        s.takeEach(QString(), s.results());
    });
    rule("rLine", list({R("rStmt"), seq(Many, {key(","), R("rStmt")})}), [](Step &s) {
        s.display() = R"(\begin{array}{l})" + joinLatex(s.results(), R"(\,\,,\,\,\,\,)") + R"(\end{array})";
        s.takeEach("rStmt", s.results());
    });
    choiceRule("rStmt", {"rEquation", "rInequation", "rExpr", "rGroup", "rModel", "rInitial", "rToLatex",
                         "rCompute", "rSolve", "rReplace", "rNumSolve", "rInput", "rOutput", "rLinspace", "rData",
                         "rFromFile", "rToFile", "rDataFile", "rToShape", "rSymbols"});
    rule("rSymbol",
         list({R("rVariant"),
               seq(Maybe, {key("in"), keyChoice({"(", "["}), R("rExpr"), key(","), R("rExpr"), keyChoice({")", "]"})}),
               seq(Maybe, {R("rNatural"), key("*"), R("rNatural")})}),
         composeSymbol);
    rule("rSymbols",
         list({keyChoice({"@var", "@fun", "@param"}), key("{"), R("rSymbol"), seq(Many, {key(","), R("rSymbol")}),
               key("}")}),
         composeSymbols);
    rule("rInitial",
         list({key("@init"), key("{"), R("rEquation"), seq(Many, {key(";"), R("rEquation")}), key(";", Maybe),
               key("}")}),
         labelledArray("@init:", "rEquation"));
    rule("rShape", list({keyChoice({"points", "line", "surface"}), key(":"), seq(Some, {R("rVariant")})}),
         composeShape);
    rule("rToShape", list({key("@to-shape"), key("{"), R("rShape"), seq(Many, {key(","), R("rShape")}), key("}")}),
         labelledArray("@to-shape:", "rShape"));
    rule("rToFile", list({key("@to-file")}), keywordStatement("@to-file"));
    rule("rDataFile",
         list({key("@file"), new Text(Once, new ChSeq(Once, quotedStringElements(this)))}), composeDataFile);
    rule("rFromFile", list({key("@from-file")}), keywordStatement("@from-file"));
    rule("rLinspace",
         list({key("@linspace"), keyChoice({"(", "["}), R("rExpr"), key(","), R("rNatural"), key(","), R("rExpr"),
               keyChoice({")", "]"})}),
         composeLinspace);
    rule("rData",
         list({key("@data"), key("("), R("rNatural"), seq(Maybe, {key(":"), R("rNatural"), key(","), R("rNatural")}),
               key(")"), key("{"), seq(Many, {R("rExpr")}), key("}")}),
         composeData);
    rule("rOutput", bracketed("@output"), variableList("@output: "));
    rule("rInput", bracketed("@input"), variableList("@input: "));
    rule("rSolve", bracketed("@solve"), [](Step &s) {
        s.display() = R"(@solve \, \{ \,)" + joinLatex(s.results(), R"( \, )") + R"(\, \})";
        s.takeEach("rVariant", s.results());
    });
    rule("rNumSolve",
         list({key("@nsolve"), key("{"), seq(Some, {R("rVariant")}), key("}"),
               seq(Once, {key("["), R("rSolveInit"), seq(Many, {key(","), R("rSolveInit")}), key("]")})}),
         composeNumSolve);
    rule("rSolveInit", list({seq(Some, {key("-", Maybe), oneOf({R("rDecimals"), R("rNatural")})})}),
         composeSolveInit);
    rule("rReplace",
         list({key("@replace"), key("{"), R("rReplacePair"), seq(Many, {key(";"), R("rReplacePair")}),
               key(";", Maybe), key("}")}),
         composeReplace);
    rule("rReplacePair", list({R("rExpr"), key(":"), R("rExpr")}), [](Step &s) {
        s.display() = s.latex(0) + R"(\,\,=>\,\,)" + s.latex(1);
        s.takeAt("rFrom", 0);
        s.takeAt("rTo", 1);
    });
    rule("rCompute", list({key("@compute")}), keywordStatement("@compute"));
    rule("rModel", list({key("@model")}), keywordStatement("@model"));
    rule("rToLatex", list({key("@to-latex")}), keywordStatement("@to-LaTeX"));
    rule("rGroup", list({key("{"), R("rLines"), key("}")}), [](Step &s) {
        s.display() = R"(\left \{\begin{array}{l})" + joinLatex(s.results(), R"( \\\\ )") + R"(\end{array}\right .)";
        s.takeEach("rLines", s.results());
    });
    rule("rEquation", list({R("rExpr"), key("=="), R("rExpr")}), [](Step &s) {
        s.display() = s.latex(0) + R"(\,=\,)" + s.latex(1);
        s.takeAt("rLeft", 0);
        s.takeAt("rRight", 1);
    });
    // "<=" and ">=" ahead of "<" and ">", so that the tokeniser tries the longer ones first
    rule("rInequation", list({R("rExpr"), keyChoice({"!=", "<=", "<", ">=", ">"}), R("rExpr")}), composeInequation);
    rule("rExpr", list({R("rMulti"), seq(Many, {R("rExprRight")})}), [](Step &s) {
        s.display() = joinLatex(s.results(), QString());
        s.takeEach(QString(), s.results());
    });
    rule("rExprRight", list({keyChoice({"+", "-"}), R("rMulti")}), [](Step &s) {
        s.display() = s.word(0) + s.latex(0);
        s.leaf("rOp", s.word(0));
        s.takeAt("rMulti", 0);
    });
    rule("rMulti", list({R("rRightFirstExpr"), seq(Many, {keyChoice({"*", "/"}), R("rRightFirstExpr")})}),
         composeMulti);
    rule("rRightFirstExpr",
         list({keyChoice({"+", "-"}, Many), R("rSingleExpr"), seq(Maybe, {keyChoice({"**", "^"}), R("rRightFirstExpr")})}),
         composeRightFirstExpr);
    choiceRule("rSingleExpr", {"rDerivative", "rInInt", "rInt", "rRootOf", "rRootOf2", "rLn", "rLg", "rLog", "rExp",
                               "rSin", "rCos", "rTan", "rCot", "rArcsin", "rArccos", "rArctan", "rArccot", "rO",
                               "rLim", "rAbs", "rNorm", "rRe", "rIm", "rBaseExpr"});
    rule("rInInt", list({key("integrate"), key("("), R("rExpr"), seq(Some, {key(","), R("rVariant")}), key(")")}),
         keyed({"rExpr"}, {"rVariant"}));
    rule("rInt",
         list({keyChoice({"integrate", "Integral"}), key("("), R("rExpr"),
               seq(Some, {key(","), key("("), R("rVariant"), key(","), R("rExpr"), key(","), R("rExpr"), key(")")}),
               key(")")}),
         composeInt);
    rule("rDerivative",
         list({key("diff"), key("("), R("rExpr"),
               seq(Some, {key(","), R("rVariant"), key(","), key("+", Maybe), R("rNatural")}), key(")")}),
         composeDerivative);
    rule("rRootOf",
         list({key("pow"), key("("), R("rExpr"), key(","), sharedKey("1"), key("/"), key("("), R("rExpr"), key(")"),
               key(")")}),
         keyed({"rExpr", "rExponent"}));
    ruleOfCall("rRootOf2", "sqrt");
    rule("rLn", list({keyChoice({"ln", "log"}), key("("), R("rExpr"), key(")")}), keyed({"rExpr"}));
    rule("rLg", list({key("log"), key("("), R("rExpr"), key(","), sharedKey("10"), key(")")}), keyed({"rExpr"}));
    rule("rLog", list({key("log"), key("("), R("rExpr"), key(","), R("rExpr"), key(")")}), keyed({"rExpr", "rBase"}));
    ruleOfCall("rExp", "exp");
    ruleOfCall("rSin", "sin");
    ruleOfCall("rCos", "cos");
    ruleOfCall("rTan", "tan");
    ruleOfCall("rCot", "cot");
    ruleOfCall("rArcsin", "asin");
    ruleOfCall("rArccos", "acos");
    ruleOfCall("rArctan", "atan");
    ruleOfCall("rArccot", "acot");
    rule("rO", list({keyChoice({"O", "o"}), key("("), R("rExpr"), key(")")}), composeO);
    rule("rLim",
         list({key("limit"), key("("), R("rExpr"), key(","), R("rVariant"), key(","), R("rExpr"),
               seq(Maybe, {key(","), keyChoice({"'+'", "'-'"})}), key(")")}),
         composeLim);
    ruleOfCall("rAbs", "abs");
    rule("rNorm", list({key("("), R("rExpr"), key(")"), key("."), key("norm"), key("("), key(")")}),
         keyed({"rExpr"}));
    ruleOfCall("rRe", "Re");
    ruleOfCall("rIm", "Im");
    rule("rParenthesesUnit", list({key("("), R("rExpr"), key(")")}), [](Step &s) {
        s.display() = R"({\left()" + joinLatex(s.results(), QString()) + R"(\right)})";
        s.takeAt("rExpr", 0);
    });
    rule("rRealDimDet",
         list({oneOf({seq(Once, {key("Matrix"), key("("), oneOf({R("rArrayOfArray")}), key(")")}),
                      seq(Once, {R("rMatArrayOfArray")})}),
               key("."), key("det"), key("("), key(")")}),
         keyed({"rExpr"}));
    rule("rRealDimMatrix",
         list({oneOf({seq(Once, {key("Matrix"), key("("), oneOf({R("rArrayT"), R("rArrayOfArray")}), key(")")}),
                      seq(Once, {R("rMatArrayOfArray")})})}),
         keyed({"rExpr"}));
    // An entry may not start with a bracket-form matrix, so Matrix([[1, 2], [3, 4]]) reads as rows.
    auto entryOfColumn = [this]() {
        return ruleRefExcept("rExpr", list({ruleRef("rMatArrayOfArray")}));
    };
    rule("rArrayT", list({key("["), entryOfColumn(), seq(Many, {key(","), entryOfColumn()}), key("]")}),
         keyed({}, {"rExpr"}));
    rule("rArray", list({key("["), R("rExpr"), seq(Many, {key(","), R("rExpr")}), key("]")}), keyed({}, {"rExpr"}));
    rule("rArrayOfArray", list({key("["), R("rArray"), seq(Many, {key(","), R("rArray")}), key("]")}),
         keyed({}, {"rExpr"}));
    rule("rMatArray", list({R("rExpr"), seq(Many, {key(","), R("rExpr")})}), keyed({}, {"rExpr"}));
    rule("rMatArrayOfArray", list({key("["), R("rMatArray"), seq(Many, {key(";"), R("rMatArray")}), key("]")}),
         keyed({}, {"rExpr"}));
    choiceRule("rBaseExpr", {"rConst", "rRealDimDet", "rTranspose", "rInv", "rMaybeMatrix", "rDecimals", "rNatural"});
    choiceRule("rMaybeMatrix",
               {"rRealDimMatrix", "rParenthesesUnit", "rSum", "rProduct", "rMatrixCell", "rFuncCall", "rVariant"});
    rule("rTranspose", list({R("rMaybeMatrix"), key("."), sharedKey("T")}), keyed({"rMaybeMatrix"}));
    rule("rInv", list({R("rMaybeMatrix"), key("."), key("inv"), key("("), key(")")}), keyed({"rMaybeMatrix"}));
    rule("rConst", list({keyChoice({"oo", "pi", "I", "E", "i", "j"})}), composeConst);
    rule("rVariant",
         list({new Text(Once, new ChSeq(Once, list({new ChOr(Once, list({new Ch(Once, '_'), letterClass})),
                                                    new ChOr(Many, list({new Ch(Once, '_'), letterClass, digitClass}))})))}),
         [this](Step &s) {
             s.node()->nodeText = s.word(0);
             s.display() = identifierToLatex(s.node()->nodeText);
         });
    rule("rMatrixCell", list({R("rVariant"), key("["), R("rExpr"), key(","), R("rExpr"), key("]")}),
         keyed({"rVariant", "rRow", "rCol"}));
    rule("rFuncCall", list({R("rVariant"), key("("), R("rExpr"), seq(Many, {key(","), R("rExpr")}), key(")")}),
         composeFuncCall);
    auto bounded = [&](const char *word) {
        return list({key(word), key("("), R("rExpr"), key(","), key("("), R("rVariant"), key(","), R("rExpr"), key(","),
                     R("rExpr"), key(")"), key(")"), key("."), key("doit"), key("("), key(")")});
    };
    rule("rSum", bounded("Sum"), keyed({"rExpr", "rVariant", "rFrom", "rTo"}));
    rule("rProduct", bounded("Product"), keyed({"rExpr", "rVariant", "rFrom", "rTo"}));
    rule("rNatural", list({new Text(Once, new ChOr(Once, integerElements()))}), composeNatural);
    rule("rDecimals",
         list({new Text(Once, new ChSeq(Once, list({new ChOr(Once, integerElements()), new Ch(Once, '.'),
                                                    new Chr(Some, '0', '9'),
                                                    new ChSeq(Maybe, list({new Ch(Once, 'e'),
                                                                           new ChOr(Maybe, signChars()),
                                                                           new Chr(Some, '0', '9')}))})))}),
         composeDecimals);
}

}}}} // namespace com::vorlen::lang::parser
