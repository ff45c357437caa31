// Value cells and scopes of the drawing-script interpreter.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace lang { namespace parser {

class MyNode;

// Type codes of a DataUnit (7 is unused).
struct DataUnitType {
    enum Code : int {
        UInt = 1,
        Int = 2,
        Float = 3,
        Bool = 4,
        Char = 5,
        String = 6,
        Ref = 8,
        FunctionRef = 9,
        Name = 10,
        List = 11,
    };
};

// One value of a running script. The value is always text; every cell also
// carries a list, a map and members so any variable can serve as a container.
// The containers are owned, the cells in them are not: the interpreter owns
// every cell and frees them all at the end of a run.
class DataUnit : public QObject {
public:
    DataUnit();
    ~DataUnit() override;

    // Copies type, text, function and target; the containers get the very
    // cells of `other` (a shallow copy), in containers of their own.
    virtual void assign(DataUnit *other);

    int type = DataUnitType::UInt;
    QString text = QStringLiteral("0");
    MyNode *funcNode = nullptr;
    DataUnit *target = nullptr;
    QVector<DataUnit *> *list;
    QMap<QString, DataUnit *> *map;
    QMap<QString, DataUnit *> *members;
};

// One scope: "global", "func" (the parameters of a call) or empty for a block.
class BlockVars : public QObject {
public:
    BlockVars();
    // Takes ownership of the map container (not of the cells).
    BlockVars(QString name, QMap<QString, DataUnit *> *vars);
    ~BlockVars() override;

    QString name;
    QMap<QString, DataUnit *> *vars;
};

// Resolves the backslash escapes of a script literal; an unknown escape drops
// both characters, a trailing lone backslash is kept.
QString unescapeString(const QString &raw);

}}}} // namespace com::vorlen::lang::parser
