// The LaTeX formula language: a grammar for a subset of LaTeX mathematics, a
// layout that gives every node of a parse a record of its place and size, a
// painter, and walks and hit tests over laid-out trees.
#pragma once

#include "lang/parser/oxbase.h"
#include "lang/parser/walkcontext.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <memory>

class QPainter;

namespace com { namespace vorlen { namespace lang { namespace parser {

// How a laid-out node sits in its list.
struct LaTeXMode {
    enum : int {
        Normal = 1,
        Superscript = 2,
        Subscript = 3,
        Command = 4,
    };
};

// The layout record of one node: offsets in the frame its parent hands down
// (left edge and centre line) and extents around its own centre line. A record
// belongs to its node and is freed with it (deleteNode) or when the node is
// laid out again.
class MyLaTeXTag : public MyNodeTag {
public:
    explicit MyLaTeXTag(float scale = 1.0f);

    virtual QString debugText();
    // The node's centre line in its parent's frame.
    virtual float offsetY();

    float scale;
    float reserved[4] = {0, 0, 0, 0};
    float dx = 0;
    float dy = 0;
    float rowDy = 0;
    float width = 0;
    float above = 0;
    float below = 0;
    int mode = LaTeXMode::Normal;
    QVector<QPainterPath> paths; // filled when painted, in the node's own frame
    QString glyph;
    bool italic = false;
    bool enterMark = false; // cleared by every walk that visits the node
    bool leaveMark = false;
    int spare = 1;
};

// Where a caret goes: its x, its upper end and its height.
class CaretSize : public QObject {
public:
    CaretSize(float x = 0, float top = 0, float height = 0) : x(x), top(top), height(height) {}
    float x;
    float top;
    float height;
};

class MyLaTeX : public OxBase {
public:
    MyLaTeX();
    ~MyLaTeX() override;

    // The program's one instance, built on first use.
    static MyLaTeX *instance();

    void init() override;
    void buildRules() override;

    // Parses a whole text from its start with the grammar's keyword set. The
    // caller owns the result and its tree (deleteNode frees the records too).
    ParseResult *parseText(const QString &text);

    virtual void setFont(QString family, int pixelSize, QColor colour);
    virtual CaretSize *caretAt(MyNode *root, float x0, float y0, float px, float py);
    virtual QVector<MyNode *> *nodesInRect(MyNode *root, float x0, float y0, float x1, float y1, float x2,
                                           float y2);
    virtual void walk(WalkContext *context, MyNode *node, float x, float y);
    virtual bool walkCommandArgument(WalkContext *context, MyNode *item, QVector<MyNode *> *items, int i, float x,
                                     float y);
    virtual void paint(QPainter *painter, MyNode *node, float x, float y);
    virtual void paintDelimiter(QPainter *painter, MyNode *delimiter, float x, float y);
    virtual int paintCommand(QPainter *painter, MyNode *item, QVector<MyNode *> *items, int i, float x, float y);
    virtual void layout(MyNode *node, float scale);
    virtual bool isCommandItem(MyNode *node);
    virtual QString commandName(MyNode *node);
    virtual bool isRowBreakItem(MyNode *node);
    virtual bool isCellBreakItem(MyNode *node);
    virtual float height(float scale);
    virtual float ascent(float scale);
    virtual float descent(float scale);
    virtual int layoutNode(MyNode *item, QVector<MyNode *> *items, int i);
    virtual bool isOpenBracketItem(MyNode *node);
    virtual bool isCloseBracketItem(MyNode *node);
    virtual void measureText(TextNode *node);

    // The record of a node, or null when it was never laid out.
    static MyLaTeXTag *recordOf(MyNode *node);

    // Grammar, kept for telling the nodes of a parse apart.
    RuleElement *symbolChar = nullptr;
    TextOr *delimiter = nullptr;
    TheSeq *bracketContent = nullptr;
    TheSeq *environmentContent = nullptr;
    TheSeq *delimitedContent = nullptr;
    TheSeq *start = nullptr;
    NamedRule *rEscapeUnit = nullptr;
    NamedRule *rEnChar = nullptr;
    NamedRule *rSYM = nullptr;
    NamedRule *rNUM = nullptr;
    NamedRule *rBaseUnit = nullptr;
    NamedRule *rSingleUnit = nullptr;
    NamedRule *rLaTeXUnit = nullptr;
    NamedRule *rBracketUnit = nullptr;
    NamedRule *rArrayType = nullptr;
    NamedRule *rBeginType = nullptr;
    NamedRule *rEndType = nullptr;
    NamedRule *rBEUnit = nullptr;
    NamedRule *rLRUnit = nullptr;
    NamedRule *rBlockUnit = nullptr;
    QSet<QString> *keywords = nullptr;

    // Fonts and metrics; none until setFont.
    std::unique_ptr<QFont> scriptFont;
    std::unique_ptr<QFont> italicScriptFont;
    std::unique_ptr<QFont> normalFont;
    std::unique_ptr<QFont> italicNormalFont;
    std::unique_ptr<QFontMetrics> scriptMetrics;
    std::unique_ptr<QFontMetrics> italicScriptMetrics;
    std::unique_ptr<QFontMetrics> normalMetrics;
    std::unique_ptr<QFontMetrics> italicNormalMetrics;
    std::unique_ptr<QBrush> brush;

    // How many \mathrm and \mathbb arguments are being painted or walked.
    int romanDepth = 0;
    int blackboardDepth = 0;

    // How many commands of one list may in turn take the next command as their
    // argument ("\not\not\not..."); each holds a level of the stack, and
    // further ones are left alone.
    static const int maxCommandChain = 64;
    // How deeply layout, painting and walks may recurse; deeper nodes are left
    // alone. A tree the parser accepts takes fewer levels here than nesting
    // steps there, so only chains of commands inside deep nesting reach it.
    static const int maxDepth = MyParser::maxNesting;

private:
    class Nested;

    // An item: one entry of an item list.
    bool isItem(MyNode *node) const;
    // A fresh record for the node, replacing (and freeing) its previous one.
    MyLaTeXTag *newRecord(MyNode *node, float scale);
    void layoutTable(MyNode *list, MyLaTeXTag *record, float scale);
    int layoutRoot(MyNode *item, QVector<MyNode *> *items, int i);
    QFont *textFont(bool italic, float scale) const;
    const QFontMetrics *sizeMetrics(bool italic, float scale) const;

    int commandChain_ = 0;
    int depth_ = 0;
};

// One level of recursion of the layout, the painter or a walk, held while the
// level runs. A command handing its work to the next command of its list
// counts as a link of a chain; entering an item list starts a new chain.
class MyLaTeX::Nested {
public:
    enum Kind { Node, ChainLink, List };
    Nested(MyLaTeX *latex, Kind kind) : latex_(latex), savedChain_(latex->commandChain_)
    {
        entered_ = latex->depth_ < maxDepth && (kind != ChainLink || latex->commandChain_ < maxCommandChain);
        if (!entered_)
            return;
        ++latex->depth_;
        if (kind == ChainLink)
            ++latex->commandChain_;
        else if (kind == List)
            latex->commandChain_ = 0;
    }
    ~Nested()
    {
        if (!entered_)
            return;
        --latex_->depth_;
        latex_->commandChain_ = savedChain_;
    }
    Nested(const Nested &) = delete;
    Nested &operator=(const Nested &) = delete;
    bool entered() const { return entered_; }

private:
    MyLaTeX *latex_;
    int savedChain_;
    bool entered_ = false;
};

// The offsets of a node from the origin of the root it was laid out in: the
// sums of dx and of offsetY over the node and its ancestors that hold a record.
float latexNodeX(MyNode *node);
float latexNodeY(MyNode *node);

}}}} // namespace com::vorlen::lang::parser
