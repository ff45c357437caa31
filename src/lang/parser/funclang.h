// The drawing-script interpreter: a small language of globals and functions
// whose operations are all prefix calls, run by walking the parse tree.
#pragma once

#include "lang/parser/baselang.h"
#include "lang/parser/dataunit.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

// A host function: (name called, result cell, argument count, argument cells).
// The cells belong to the interpreter and die at the end of the run.
using NativeFunction = std::function<void(QString, DataUnit *, int, QVector<DataUnit *> *)>;

// The drawing-script grammar, in the grammar-definition language.
QString myLangGrammar();

class FuncLang : public DynamicLang {
public:
    FuncLang();
    ~FuncLang() override;

    void init() override; // registers the definition collectors
    void parse(QString name, QString text) override;
    void loadProgram() override;

    virtual int toInt(const QString &text);
    virtual uint toUInt(const QString &text);
    virtual qlonglong toLongLong(const QString &text);
    virtual qulonglong toULongLong(const QString &text);
    virtual double toDouble(const QString &text);
    virtual bool toBool(const QString &text);
    virtual QString fromDouble(double v);
    virtual QString fromULongLong(qulonglong v);
    virtual QString fromLongLong(qlonglong v);
    virtual QString fromUInt(uint v);
    virtual QString fromInt(int v);
    virtual QString fromBool(bool v);
    virtual DataUnit *newDataUnit(int type);
    virtual void releaseDataUnits();
    virtual void callOperator(QString name, DataUnit *result, int argc, QVector<DataUnit *> *args);
    virtual void lookupVariable(QString name);
    virtual MyNode *findFunction(QString name, int count, QVector<DataUnit *> *args);
    virtual void runFunctionBody(MyNode *function);
    virtual void evalBlock(MyNode *body);
    virtual void evalExpr(MyNode *node);
    virtual void callFunction(MyNode *function, DataUnit *result, int argc, QVector<DataUnit *> *args);

    QSet<DataUnit *> *dataUnits;
    QMap<QString, NativeFunction> *natives;
    bool memberNameMode = false;
    QVector<BlockVars *> *scopes;
    QVector<QMap<QString, MyNode *> *> *functionTables;
    DataUnit *current = nullptr;
    DataUnit *reference = nullptr;
    bool breakFlag = false;

    // How much machine stack one run may use before it is abandoned.
    static constexpr quintptr stackBudget = 2 * 1024 * 1024;
    // True when the last run was abandoned because it nested too deeply.
    bool aborted() const { return aborted_; }

private:
    void registerCallbacks();
    bool applyOperator(const QString &name, DataUnit *result, int argc, QVector<DataUnit *> *args);
    void evalCall(MyNode *node, MyNode *operatorNode);
    bool enterNesting();

    bool running_ = false;
    bool aborted_ = false;
    quintptr stackBase_ = 0;
};

}}}} // namespace com::vorlen::lang::parser
