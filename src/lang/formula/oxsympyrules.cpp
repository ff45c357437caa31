// The grammar of the formula notation and the actions that build each rule's
// display text and node. Rules are defined in a fixed order; the first is the
// start rule, and the keyword order of the tokeniser follows a walk from it.
#include "lang/formula/formulaemitters.h"
#include "lang/formula/oxsympyml.h"

#include <initializer_list>
#include <limits>

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

using Texts = QVector<OxSymPyText *>;

// The vector is made on the heap because the element constructors take a pointer to it, while the
// braced list a call passes in is gone once that call's expression ends.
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

// The order of the words is the order of the alternatives, which matters where one word begins
// another.
TextOr *keyChoice(std::initializer_list<const char *> words, int repeat = RepeatMode::Once)
{
    auto *alternatives = new QVector<RuleElement *>;
    for (const char *w : words)
        alternatives->append(key(w));
    return new TextOr(repeat, alternatives);
}

// Goes down through first children until it meets a node without a child list, which is a leaf. A
// node whose list is empty leads to null, so callers must expect null.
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

// A null leaf fails both casts and gives an empty string, so an element that is not there reads as
// an empty word.
QString leafText(MyNode *n)
{
    n = firstLeaf(n);
    if (auto *s = dynamic_cast<SymbolNode *>(n))
        return s->text;
    if (auto *t = dynamic_cast<TextNode *>(n))
        return t->text;
    return QString();
}

// Returns a copy, empty for a leaf, so callers can use value(i) on it without asking first whether
// the node has parts. The parts of a repeated group are its repetitions, and the parts of one
// repetition are the elements read in that round.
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

// Unlike joinLatex(), this writes the separator ahead of the first text too, because a label or
// keyword stands in front: with "-" the texts a and b give -a-b here and a-b there.
QString eachAfter(const Texts &texts, const QString &before)
{
    QString out;
    for (OxSymPyText *t : texts)
        out += before + t->latex;
    return out;
}

// Removes braces at every depth, not just an outer pair: {12} gives 12, and {g_{radient}} gives
// g_radient, which composeFuncCall() relies on.
QString withoutBraces(QString text) { return text.remove(QLatin1Char('{')).remove(QLatin1Char('}')); }

// A natural number's value from its display text or its digits; 0 when it is no number or too large.
qint64 valueOf(const QString &digits) { return withoutBraces(digits).toLongLong(); }

// One run of a rule action: reads the parse nodes of the rule's elements and
// the results each produced, then collects; composes the new result; pushes it.
class Step {
public:
    // Two numberings are kept apart here. elements_ and perElement_ count the elements of the
    // rule, keywords included, while results_ counts the results of the sub-rules in order. In a
    // == b, element 1 is the keyword ==, but result 1 is b. word() and resultsOf() take the first
    // kind of index, latex() and takeAt() the second.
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
            // An element without results gets an empty entry, which keeps the indexes in step with
            // elements_.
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
    // Empty past the last result, so a composer may ask for a part that was not written. The index
    // must not be negative, as just the upper end is tested.
    QString latex(int i) const { return i < results_.size() ? results_.at(i)->latex : QString(); }

    QString &display() { return out_->latex; }
    OxSymPyText *result() { return out_; }
    OxSymPyNode *node() { return out_->node; }

    // Hangs a result's node under the key ("" for none).
    void take(const QString &key, OxSymPyText *result)
    {
        // takeNode() leaves the result without its node, so the tree owns the node from here and a
        // second take of the same result adds nothing. The latex text stays behind, so the display
        // can be composed before or after a take, but anything read from the node has to be read
        // before.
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
    // An index past the last result yields null, which take() ignores; an exponent that was not
    // written is skipped this way.
    void takeAt(const QString &key, int i) { take(key, results_.value(i)); }
    // Result k under keys[k].
    void takeInOrder(std::initializer_list<const char *> keys)
    {
        int i = 0;
        for (const char *key : keys)
            takeAt(QString::fromLatin1(key), i++);
    }
    // A leaf whose rule name is its key.
    void leaf(const QString &key, const QString &text) { node()->addChild(key, new OxSymPyNode(key, text)); }

    // The new result is appended last so that the two clears cannot touch it. Whatever the
    // composer wants to keep of the operands must have been copied or taken by now.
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

// Rule name and composer are captured by value because the action outlives the call that makes it.
// The action reports success every time: a composer returns nothing, so it has no way to turn a
// match down.
RuleAction action(const QString &rule, Compose compose)
{
    return [rule, compose](CbContext *c, CombinedNode *source) {
        Step s(c, source, rule);
        compose(s);
        return s.push();
    };
}

// The result of the alternative that matched is left as it is, so a choice rule adds no level to
// the node tree. A statement's node therefore has a rule such as rEquation, and rStmt shows up
// just as the key its parent gave it.
const RuleAction passThrough = [](CbContext *, CombinedNode *) { return true; };

// Statements of one directive keyword.
Compose keywordStatement(const QString &display)
{
    // The node gets neither text nor children; its rule name alone tells which directive was
    // written.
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

// The caller names the bracket that counts as closed, "[" for the lower end and "]" for the upper.
// Any other word, an empty one included, counts as open.
QString endType(const QString &bracket, const char *closed) { return bracket == closed ? "close" : "open"; }

// The display text of a one-argument application: open + argument + close.
Compose applied(const QString &open, const QString &close)
{
    // The braces and brackets opened in the first string must be closed by the second; nothing
    // here pairs them. For sqrt with the argument text A this gives {\sqrt{A}}.
    return [open, close](Step &s) {
        s.display() = open + s.latex(0) + close;
        s.takeAt("rExpr", 0);
    };
}

// Takes the name to display, which can differ from the keyword: asin(x) is passed in as arcsin.
// For sin and the argument text A the result is {\operatorname{sin}\left(A\right)}.
Compose trigonometric(const QString &name)
{
    return applied(R"({\operatorname{)" + name + R"(}\left()", R"(\right)})");
}

// An entry of a table row.
QString padded(const QString &latex) { return R"(\,\,)" + latex + R"(\,\,)"; }

// The column format of an array environment: the letter n times, "|" between.
QString columnFormat(QChar letter, int n)
{
    // Three columns of c give c|c|c; zero or fewer give an empty format.
    QString out;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += QLatin1Char('|');
        out += letter;
    }
    return out;
}

// One row: its entries padded and separated; the column count is the number of entries.
Compose row(const QString &separator, bool column)
{
    return [separator, column](Step &s) {
        QStringList entries;
        for (OxSymPyText *e : s.results())
            entries << padded(e->latex);
        // A column vector is written as one entry per table row, so its separator is a row break
        // and its column count is 1 whatever the number of entries. The count travels up through
        // composeRows() to matrix(), which needs it for the column format.
        s.display() = entries.join(separator);
        s.result()->columns = column ? 1 : s.results().size();
        s.takeEach("rExpr", s.results());
    };
}

// Rows one under the other; the widest row gives the column count.
void composeRows(Step &s)
{
    int columns = 0;
    s.display() = joinLatex(s.results(), R"( \\ )");
    // Rows of 2 and 3 entries give 3, so the format has a column for each entry of the longest
    // row; LaTeX lets a shorter row end early.
    for (OxSymPyText *r : s.results())
        columns = qMax(columns, r->columns);
    s.result()->columns = columns;
    s.takeEach("rExpr", s.results());
}

Compose matrix(const QString &open, const QString &close)
{
    return [open, close](Step &s) {
        // The one result is the row block, whose column count was set by row() or composeRows().
        // For Matrix([[1, 2], [3, 4]]) both rows report 2, so the format is c|c.
        const int columns = s.results().isEmpty() ? 0 : s.results().first()->columns;
        s.display() = open + R"(\begin{array}{)" + columnFormat('c', columns) + "}" + joinLatex(s.results(), QString()) +
                      R"(\end{array})" + close;
        s.takeAt("rExpr", 0);
    };
}

// Sum and Product: the summand or factor, then the index with its two bounds.
Compose bigOperator(const QString &sign)
{
    // The grammar reads the operand first, then index, lower and upper bound, while the display
    // wants the operand last. Sum(f, (k, a, b)).doit() gives {\sum\limits_{k=a}^{b}f} for the
    // texts f, k, a and b.
    return [sign](Step &s) {
        s.display() = "{" + sign + R"(\limits_{)" + s.latex(1) + "=" + s.latex(2) + "}^{" + s.latex(3) + "}" +
                      s.latex(0) + "}";
        s.takeInOrder({"rExpr", "rVariant", "rFrom", "rTo"});
    };
}

void composeSymbol(Step &s)
{
    // [ "in" interval ] [ rows "*" columns ]: which of the two is there
    const int n = s.elementCount();
    // An optional group that was not written takes up no element, so two elements leave open which
    // group is present. The interval starts with the keyword "in", a SymbolNode; the dimensions
    // start with the text of a number.
    const bool interval = n == 3 || (n == 2 && dynamic_cast<SymbolNode *>(firstLeaf(s.element(1))));
    const bool dimensions = n == 3 || (n == 2 && !interval);
    QString fromType, toType;
    if (interval) {
        // The group's parts are "in", bracket, lower bound, comma, upper bound and bracket, hence
        // the brackets at 1 and 5.
        const QVector<MyNode *> parts = partsOf(s.element(1));
        fromType = endType(leafText(parts.value(1)), "[");
        toType = endType(leafText(parts.value(5)), "]");
    }
    // A running index is needed because the dimensions start at result 1 without an interval and
    // at result 3 with one. For "x in [0, 1) 2*3" the results are x, 0, 1, 2 and 3, and the
    // display reads x \in [0,\,1)_{2\times3}, leaving out the braces around each part.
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
    // The keyword is kept with its "@", and it is the one thing that tells the three kinds apart
    // in the tree, since they share this rule.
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
    // The file name is matched by a plain text element, not a sub-rule, so it has no result and
    // must be read from the parse node.
    s.node()->nodeText = s.word(1);
    s.display() = "@file:" + s.node()->nodeText;
}

void composeLinspace(Step &s)
{
    // Counted over elements, the brackets stand at 1 and 7: keyword, bracket, lower end, comma,
    // count, comma, upper end, bracket. The three results are lower end, count and upper end.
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

// The widest table a "@data" statement lays out, as many columns as rows it shows by default.
constexpr qint64 DataLayoutColumnBound = 1000000;


void composeData(Step &s)
{
    // Without the limit group the fourth element is the ")" keyword.
    const bool limits = s.elementCount() > 3 && !dynamic_cast<SymbolNode *>(s.element(3));
    // The first results are the column count and, with the limit group, the two limits; the
    // entries follow directly after them.
    const int firstEntry = limits ? 3 : 1;
    // No column count, or 0, lays the entries out in one column. A count far
    // beyond any table is bounded so that its column format stays small.
    const qint64 columns = qBound<qint64>(1, valueOf(s.latex(0)), DataLayoutColumnBound);
    qint64 maxRow = 1000000, maxCol = 1000000;
    if (limits) {
        // The limits have to be read before the takeAt() calls below, which leave these results
        // without a node.
        maxRow = valueOf(s.results().at(1)->node->text());
        maxCol = valueOf(s.results().at(2)->node->text());
    }
    const QString ellipsis = R"(\,\, ... \,\,)";
    QString shown = R"(\begin{array}{l}@data:\\\begin{array}{)" + columnFormat('l', int(columns)) + "}";
    qint64 rowsDone = 0;
    const Texts entries = s.results().mid(firstEntry);
    // Traced for @data(3: 1, 1){a b c d e f}: a is shown, b is replaced by the ellipsis because
    // its column index equals maxCol, and c is dropped but ends the row, so rowsDone becomes 1. At
    // d that equals maxRow, so one ellipsis stands for the remaining rows and rowsDone moves past
    // maxRow, which keeps e and f from adding another.
    for (int k = 0; k < entries.size(); ++k) {
        if (rowsDone < maxRow) {
            if (k % columns <= maxCol) {
                // p is the column counted from 1, except that the last column gives 0. p - 1 is
                // then -1 and never equals maxCol, so the last column shows its entry rather than
                // an ellipsis, as nothing follows it.
                const qint64 p = (k + 1) % columns;
                // The first column takes no " & ". A one-column table needs the second test,
                // because p is then 0 for every entry.
                if (p == 1 || columns < 2)
                    shown += padded(entries.at(k)->latex);
                else
                    shown += " & " + (p - 1 == maxCol ? ellipsis : padded(entries.at(k)->latex));
            }
            // Counted for hidden columns as well, otherwise a row cut short by maxCol would never
            // be finished.
            if ((k + 1) % columns == 0) {
                shown += R"( \\ )";
                ++rowsDone;
            }
        } else if (rowsDone == maxRow) {
            shown += ellipsis;
            ++rowsDone;
        }
    }
    s.display() = shown + R"(\end{array}\end{array})";
    s.takeAt("rCol", 0);
    if (limits) {
        s.takeAt("rMaxRow", 1);
        s.takeAt("rMaxCol", 2);
    }
    s.takeEach("rExpr", entries);
}

void composeNumSolve(Step &s)
{
    // The flat result list does not show where the unknowns end and the starting values begin, so
    // the two are fetched by element: 2 is the repeated variable, 4 the bracketed group.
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
    // The minus is a keyword and yields no result, so it is looked up in the parse tree, one sign
    // per repetition. A repetition without it starts with the number's own node, which is no
    // SymbolNode.
    for (MyNode *repetition : partsOf(s.element(0)))
        signs << (dynamic_cast<SymbolNode *>(partsOf(repetition).value(0)) ? "-" : "");
    QStringList shown;
    for (int i = 0; i < s.results().size(); ++i)
        shown << signs.value(i) + s.latex(i);
    s.display() = shown.join(R"( \,\, )");
    // A sign is written for each value, empty when there is none, so that the k-th rSign belongs
    // to the k-th rValue. For "-3 2" the children are "-", "", 3 and 2, in that order.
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
    // The relation is stored as a word such as le, not as the operator typed. Its place as the
    // second child is fixed: statementMapper() reads the operator from child 1 and the right side
    // from child 2.
    s.node()->addChild("rOp", new OxSymPyNode("rRelation", word));
    s.takeAt("rRight", 1);
}

void composeMulti(Step &s)
{
    QStringList ops;
    for (MyNode *pair : partsOf(s.element(1)))
        ops << leafText(pair);
    // Built from the left, so that a division puts everything so far into the numerator: a*b/c
    // gives a fraction with a \cdot b above c, while a/b*c gives the fraction a over b, then \cdot
    // c.
    QString shown = s.latex(0);
    for (int i = 0; i < ops.size(); ++i) {
        if (ops.at(i) == "*")
            shown += R"( \cdot )" + s.latex(i + 1);
        else
            shown = R"(\frac{\,)" + shown + R"(\,}{\,)" + s.latex(i + 1) + R"(\,})";
    }
    s.display() = shown;
    s.takeAt("rFirst", 0);
    // Operators and operands alternate after rFirst, so operator i is child 2i + 1 and its right
    // operand is child 2i + 2.
    for (int i = 0; i < ops.size(); ++i) {
        s.leaf("rOp", ops.at(i));
        s.takeAt("rRightFirstExpr", i + 1);
    }
}

void composeRightFirstExpr(Step &s)
{
    QString signs;
    // Signs may be repeated, and each becomes a leaf of its own ahead of the operand. In the
    // display they share the base's braces: for -x**2, with the operand texts x and 2, the result
    // is {{-x}^2}.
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
    // The function name arrives already turned into LaTeX. gradient has become {g_{radient}}, a
    // letter with a subscript, so braces and underscore are removed to get the word back; Delta
    // arrives as {\varDelta}.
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
    // The digits are stored bare in nodeText, while the display puts braces around them; valueOf()
    // strips those again where a count is read from the display.
    s.node()->nodeText = s.word(0);
    s.display() = "{" + s.node()->nodeText + "}";
}

void composeDecimals(Step &s)
{
    s.display() = "{" + s.word(0) + "}";
    // Unlike a natural number, a decimal keeps its digits in an rValue child and leaves its own
    // nodeText empty.
    s.leaf("rValue", s.word(0));
}

// Integrals, derivatives and limits.
void composeIndefiniteIntegral(Step &s)
{
    // one more letter i for every further variable: \int, \iint, \iiint ...
    const int variables = s.results().size() - 1;
    // The command is put together from a backslash, one i per variable and "nt", so one variable
    // gives \int and two give \iint. integrate(f, x, y) becomes {\iint f \operatorname{d}x
    // \operatorname{d}y}.
    QString shown = R"({\)" + QString(qMax(variables, 0), QLatin1Char('i')) + "nt " + s.latex(0);
    for (int k = 1; k < s.results().size(); ++k)
        shown += R"( \operatorname{d})" + s.latex(k);
    s.display() = shown + "}";
    s.takeAt("rExpr", 0);
    s.takeEach("rVariant", s.results().mid(1));
}

void composeInt(Step &s)
{
    // The first bound triple's sign stands next to the integrand.
    QString signs, differentials;
    // Result 0 is the integrand, then come triples of variable, lower and upper bound. New signs
    // go in front and new differentials behind, so the nesting matches: integrate(f, (x, a, b),
    // (y, c, d)) gives \int_{c}^{d}\int_{a}^{b}f followed by dx and dy.
    for (int k = 1; k + 2 < s.results().size(); k += 3) {
        signs = R"(\int_{)" + s.latex(k + 1) + "}^{" + s.latex(k + 2) + "}" + signs;
        differentials += R"(\operatorname{d})" + s.latex(k);
    }
    s.display() = "{" + signs + s.latex(0) + differentials + "}";
    s.leaf("rOp", s.word(0));
    s.takeAt("rExpr", 0);
    static const char *const bounds[] = {"rVariant", "rFrom", "rTo"};
    // The key repeats with period 3: results 1, 2 and 3 are rVariant, rFrom and rTo, and result 4
    // is the next rVariant.
    for (int k = 1; k < s.results().size(); ++k)
        s.takeAt(bounds[(k - 1) % 3], k);
}

void composeDerivative(Step &s)
{
    bool partial = false;
    // One "+" in any of the repetitions makes the whole derivative partial, numerator and
    // denominator alike.
    for (MyNode *repetition : partsOf(s.element(3))) {
        // with the "+" written, the fourth part of a repetition is that keyword
        if (dynamic_cast<SymbolNode *>(partsOf(repetition).value(3))) {
            partial = true;
            break;
        }
    }
    qint64 total = 0;
    QString denominator;
    const QString d = partial ? R"(\operatorname{\partial})" : R"(\operatorname{d})";
    // Variables sit at odd results and their orders at the even ones after them. diff(f, x, 2, y,
    // 1) adds up to 3 for the numerator's exponent, while the denominator gets x^{2} and a plain
    // y, because an order of 1 is not written.
    for (int k = 1; k + 1 < s.results().size(); k += 2) {
        const QString order = s.latex(k + 1);
        const qint64 value = valueOf(order);
        // orders past the range of the count add no more
        total = value > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + value;
        denominator += d + s.latex(k);
        if (order != "1" && order != "{1}")
            denominator += "^" + order;
    }
    QString shown = partial ? R"({\frac{\operatorname{\partial)" : R"({\frac{\operatorname{d)";
    if (total > 1)
        shown += "^{" + QString::number(total) + "}";
    s.display() = shown + "}" + s.latex(0) + "}{" + denominator + "}}";
    s.takeAt("rExpr", 0);
    // The leaf is there for ordinary derivatives too, with empty text, so readers must test its
    // text and not its presence. The key is matched as a string and has to be spelt the same
    // wherever it is read.
    s.leaf("rPatial", partial ? "+" : "");
    for (int k = 1; k < s.results().size(); ++k)
        s.takeAt(k % 2 ? "rVariant" : "rNatural", k);
}

void composeO(Step &s)
{
    const QString word = s.word(0);
    s.display() = R"({\operatorname )" + QString(word == "O" ? "O" : "o") + R"(\left()" + s.latex(0) + R"(\right)})";
    // Both letters share one node rule, so rOp is what keeps O and o apart.
    s.leaf("rOp", word);
    s.takeAt("rExpr", 0);
}

void composeLim(Step &s)
{
    // all nine elements: the direction was written
    QString side;
    // Without the direction there are 8 elements. With it, element 7 is the group of a comma and
    // the quoted sign; '+' loses its quotes and becomes the superscript ^+. rSide is added in both
    // cases, empty for a limit without direction.
    if (s.elementCount() == 9)
        side = leafText(partsOf(s.element(7)).value(1)).remove(QLatin1Char('\''));
    const QString superscript = side.isEmpty() ? QString() : "^" + side;
    s.display() = R"({\lim\limits_{)" + s.latex(1) + R"( \to )" + s.latex(2) + superscript + "} {" + s.latex(0) + "}} ";
    s.takeInOrder({"rExpr", "rVariant", "rTo"});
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
    // References go by name, so a rule may be used before it is defined and rules may refer to
    // each other in a circle, as rExpr and rParenthesesUnit do. The compiler cannot notice a
    // misspelt name.
    auto R = [this](const char *name) { return ruleRef(QString::fromLatin1(name)); };
    // The name given here is also the rule string of the node the action makes. Renaming a rule
    // therefore affects the code that tests that string, such as statementMapper().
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
    // The variables follow one another without commas, and at least one is required: @solve{x y}.
    auto bracketed = [&](const char *word) {
        return list({key(word), key("{"), seq(Some, {R("rVariant")}), key("}")});
    };
    auto ruleOfCall = [&](const char *name, const char *word, const Compose &compose) {
        rule(name, call(word), compose);
    };
    // Closes both the \left( and the outer brace, so it fits just those openings that start with a
    // brace and end in \left(.
    const QString closeBracket = R"(\right)})";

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
    // rEquation and rInequation must stand before rExpr: both begin with an expression, and a
    // plain rExpr tried first would match the left side of a == b and leave the rest unread.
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
    // Entries have no separator, so an expression runs on as far as it can: {1 -2} holds the
    // single entry 1-2, while {1 (-2)} holds two. An empty list is accepted.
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
    // Takes plain numbers with an optional minus rather than expressions, so "1 -2" is two values
    // here and not a subtraction.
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
    // A flat list: the first term is an rMulti and each later one an rExprRight with its own
    // operator. a-b+c has to be worked out from left to right, as no nesting expresses that order.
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
    // The exponent is again an rRightFirstExpr, which makes powers group from the right, a**b**c
    // as a**(b**c), and lets an exponent have its own sign, as in 2**-3.
    rule("rRightFirstExpr",
         list({keyChoice({"+", "-"}, Many), R("rSingleExpr"), seq(Maybe, {keyChoice({"**", "^"}), R("rRightFirstExpr")})}),
         composeRightFirstExpr);
    // rBaseExpr comes last because it accepts a bracket or a name by itself: in (x).norm() it
    // would take (x) and leave the rest to fail. Among the logarithms rLg has to precede rLog,
    // which would also match log(x, 10).
    choiceRule("rSingleExpr", {"rDerivative", "rInInt", "rInt", "rRootOf", "rRootOf2", "rLn", "rLg", "rLog", "rExp",
                               "rSin", "rCos", "rTan", "rCot", "rArcsin", "rArccos", "rArctan", "rArccot", "rO",
                               "rLim", "rAbs", "rNorm", "rRe", "rIm", "rBaseExpr"});
    rule("rInInt", list({key("integrate"), key("("), R("rExpr"), seq(Some, {key(","), R("rVariant")}), key(")")}),
         composeIndefiniteIntegral);
    rule("rInt",
         list({keyChoice({"integrate", "Integral"}), key("("), R("rExpr"),
               seq(Some, {key(","), key("("), R("rVariant"), key(","), R("rExpr"), key(","), R("rExpr"), key(")")}),
               key(")")}),
         composeInt);
    rule("rDerivative",
         list({key("diff"), key("("), R("rExpr"),
               seq(Some, {key(","), R("rVariant"), key(","), key("+", Maybe), R("rNatural")}), key(")")}),
         composeDerivative);
    // Reads one fixed shape, pow(x, 1/(n)), with the brackets around n required. The 1 is a
    // keyword and yields no result, so result 1 is n, and rExponent holds n rather than 1/n. The
    // display is {\sqrt[n]{x}}.
    rule("rRootOf",
         list({key("pow"), key("("), R("rExpr"), key(","), sharedKey("1"), key("/"), key("("), R("rExpr"), key(")"),
               key(")")}),
         [](Step &s) {
             s.display() = R"({\sqrt[)" + s.latex(1) + "]{" + s.latex(0) + "}}";
             s.takeInOrder({"rExpr", "rExponent"});
         });
    ruleOfCall("rRootOf2", "sqrt", applied(R"({\sqrt{)", "}}"));
    // log with a single argument is the natural logarithm, and the node does not record which of
    // the two keywords was used.
    rule("rLn", list({keyChoice({"ln", "log"}), key("("), R("rExpr"), key(")")}),
         applied(R"({\ln\left()", closeBracket));
    // The 10 is a keyword, so the node has the argument alone and its rule name implies the base.
    rule("rLg", list({key("log"), key("("), R("rExpr"), key(","), sharedKey("10"), key(")")}),
         applied(R"({\lg\left()", closeBracket));
    rule("rLog", list({key("log"), key("("), R("rExpr"), key(","), R("rExpr"), key(")")}), [](Step &s) {
        // The argument is result 0 and the base result 1, the reverse of their order in the
        // display.
        s.display() = R"({\log_{)" + s.latex(1) + R"(} \left()" + s.latex(0) + R"(\right)})";
        s.takeInOrder({"rExpr", "rBase"});
    });
    ruleOfCall("rExp", "exp", applied(R"({\operatorname{e}^{)", "}}"));
    ruleOfCall("rSin", "sin", trigonometric("sin"));
    ruleOfCall("rCos", "cos", trigonometric("cos"));
    ruleOfCall("rTan", "tan", trigonometric("tan"));
    ruleOfCall("rCot", "cot", trigonometric("cot"));
    ruleOfCall("rArcsin", "asin", trigonometric("arcsin"));
    ruleOfCall("rArccos", "acos", trigonometric("arccos"));
    ruleOfCall("rArctan", "atan", trigonometric("arctan"));
    ruleOfCall("rArccot", "acot", trigonometric("arccot"));
    rule("rO", list({keyChoice({"O", "o"}), key("("), R("rExpr"), key(")")}), composeO);
    rule("rLim",
         list({key("limit"), key("("), R("rExpr"), key(","), R("rVariant"), key(","), R("rExpr"),
               seq(Maybe, {key(","), keyChoice({"'+'", "'-'"})}), key(")")}),
         composeLim);
    ruleOfCall("rAbs", "abs", applied(R"({\left |)", R"(\right |})"));
    rule("rNorm", list({key("("), R("rExpr"), key(")"), key("."), key("norm"), key("("), key(")")}),
         applied(R"({\left \|)", R"(\right \|})"));
    ruleOfCall("rRe", "Re", applied(R"({\Re\left()", closeBracket));
    ruleOfCall("rIm", "Im", applied(R"({\Im\left()", closeBracket));
    rule("rParenthesesUnit", list({key("("), R("rExpr"), key(")")}), [](Step &s) {
        s.display() = R"({\left()" + joinLatex(s.results(), QString()) + R"(\right)})";
        s.takeAt("rExpr", 0);
    });
    // Accepts Matrix([[1, 2], [3, 4]]).det() and the short form [1, 2; 3, 4].det(). The one-level
    // list of rArrayT is not an alternative here, so a column vector has no determinant.
    rule("rRealDimDet",
         list({oneOf({seq(Once, {key("Matrix"), key("("), oneOf({R("rArrayOfArray")}), key(")")}),
                      seq(Once, {R("rMatArrayOfArray")})}),
               key("."), key("det"), key("("), key(")")}),
         matrix(R"({\left |)", R"(\right |})"));
    rule("rRealDimMatrix",
         list({oneOf({seq(Once, {key("Matrix"), key("("), oneOf({R("rArrayT"), R("rArrayOfArray")}), key(")")}),
                      seq(Once, {R("rMatArrayOfArray")})})}),
         matrix(R"({\left()", R"(\right)})"));
    // An entry may not start with a bracket-form matrix, so Matrix([[1, 2], [3, 4]]) reads as rows.
    auto entryOfColumn = [this]() {
        // rArrayT is tried before rArrayOfArray. Without the exclusion the inner [1, 2] would pass
        // as a one-row matrix, and the whole would become a column of two matrices instead of a
        // two by two one.
        return ruleRefExcept("rExpr", list({ruleRef("rMatArrayOfArray")}));
    };
    rule("rArrayT", list({key("["), entryOfColumn(), seq(Many, {key(","), entryOfColumn()}), key("]")}),
         row(R"( \\ )", true));
    rule("rArray", list({key("["), R("rExpr"), seq(Many, {key(","), R("rExpr")}), key("]")}), row(" & ", false));
    rule("rArrayOfArray", list({key("["), R("rArray"), seq(Many, {key(","), R("rArray")}), key("]")}),
         composeRows);
    // A row of the short form has no brackets of its own; commas separate its entries and the
    // semicolons of rMatArrayOfArray end it.
    rule("rMatArray", list({R("rExpr"), seq(Many, {key(","), R("rExpr")})}), row(" & ", false));
    rule("rMatArrayOfArray", list({key("["), R("rMatArray"), seq(Many, {key(";"), R("rMatArray")}), key("]")}),
         composeRows);
    // rRealDimDet, rTranspose and rInv come before rMaybeMatrix, which would otherwise take A from
    // A.T and leave the suffix unread.
    choiceRule("rBaseExpr", {"rConst", "rRealDimDet", "rTranspose", "rInv", "rMaybeMatrix", "rDecimals", "rNatural"});
    // rMatrixCell and rFuncCall begin with a variable, so rVariant has to come last. Neither
    // rTranspose nor rInv is in this list, and both take their operand from it, so suffixes cannot
    // be chained: (A.T).inv() needs its brackets.
    choiceRule("rMaybeMatrix",
               {"rRealDimMatrix", "rParenthesesUnit", "rSum", "rProduct", "rMatrixCell", "rFuncCall", "rVariant"});
    rule("rTranspose", list({R("rMaybeMatrix"), key("."), sharedKey("T")}), [](Step &s) {
        s.display() = "{" + s.latex(0) + R"(^{\operatorname T}})";
        s.takeAt("rMaybeMatrix", 0);
    });
    rule("rInv", list({R("rMaybeMatrix"), key("."), key("inv"), key("("), key(")")}), [](Step &s) {
        s.display() = "{" + s.latex(0) + "^{-1}}";
        s.takeAt("rMaybeMatrix", 0);
    });
    rule("rConst", list({keyChoice({"oo", "pi", "I", "E", "i", "j"})}), composeConst);
    rule("rVariant",
         list({new Text(Once, new ChSeq(Once, list({new ChOr(Once, list({new Ch(Once, '_'), letterClass})),
                                                    new ChOr(Many, list({new Ch(Once, '_'), letterClass, digitClass}))})))}),
         [this](Step &s) {
             // The name as written stays in nodeText and the LaTeX form goes to the display alone.
             // The lambda captures this because identifierToLatex() is a virtual method of the
             // language object.
             s.node()->nodeText = s.word(0);
             s.display() = identifierToLatex(s.node()->nodeText);
         });
    rule("rMatrixCell", list({R("rVariant"), key("["), R("rExpr"), key(","), R("rExpr"), key("]")}),
         [](Step &s) {
             s.display() = "{" + s.latex(0) + "_{" + s.latex(1) + "," + s.latex(2) + "}}";
             s.takeInOrder({"rVariant", "rRow", "rCol"});
         });
    // At least one argument is required, so f() does not match.
    rule("rFuncCall", list({R("rVariant"), key("("), R("rExpr"), seq(Many, {key(","), R("rExpr")}), key(")")}),
         composeFuncCall);
    auto bounded = [&](const char *word) {
        // The trailing .doit() belongs to the rule and cannot be left out, and the index with its
        // two bounds sits in brackets of its own.
        return list({key(word), key("("), R("rExpr"), key(","), key("("), R("rVariant"), key(","), R("rExpr"), key(","),
                     R("rExpr"), key(")"), key(")"), key("."), key("doit"), key("("), key(")")});
    };
    rule("rSum", bounded("Sum"), bigOperator(R"(\sum)"));
    rule("rProduct", bounded("Product"), bigOperator(R"(\prod)"));
    rule("rNatural", list({new Text(Once, new ChOr(Once, integerElements()))}), composeNatural);
    // The point and at least one digit after it are required, so 1.5e-3 is a decimal while 1. and
    // 2e3 are not. The exponent takes a lower-case e and an optional sign.
    rule("rDecimals",
         list({new Text(Once, new ChSeq(Once, list({new ChOr(Once, integerElements()), new Ch(Once, '.'),
                                                    new Chr(Some, '0', '9'),
                                                    new ChSeq(Maybe, list({new Ch(Once, 'e'),
                                                                           new ChOr(Maybe, signChars()),
                                                                           new Chr(Some, '0', '9')}))})))}),
         composeDecimals);
}

}}}} // namespace com::vorlen::lang::parser
