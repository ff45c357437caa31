#include "lang/parser/dataunit.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

DataUnit::DataUnit()
    : list(new QVector<DataUnit *>())
    , map(new QMap<QString, DataUnit *>())
    , members(new QMap<QString, DataUnit *>())
{
}

DataUnit::~DataUnit()
{
    delete list;
    delete map;
    delete members;
}

void DataUnit::assign(DataUnit *other)
{
    if (!other || other == this)
        return;
    type = other->type;
    text = other->text;
    funcNode = other->funcNode;
    target = other->target;
    *list = *other->list;
    *map = *other->map;
    *members = *other->members;
}

BlockVars::BlockVars()
    : vars(new QMap<QString, DataUnit *>())
{
}

BlockVars::BlockVars(QString name, QMap<QString, DataUnit *> *vars)
    : name(std::move(name))
    , vars(vars ? vars : new QMap<QString, DataUnit *>())
{
}

BlockVars::~BlockVars()
{
    delete vars;
}

QString unescapeString(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    const int n = raw.size();
    int i = 0;
    while (i < n) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            switch (raw.at(i + 1).unicode()) {
            case '"': out.append(QChar(34)); break;
            case '\'': out.append(QChar(39)); break;
            case '\\': out.append(QChar(92)); break;
            case 'a': out.append(QChar(7)); break;
            case 'b': out.append(QChar(8)); break;
            case 'f': out.append(QChar(12)); break;
            case 'n': out.append(QChar(10)); break;
            case 'r': out.append(QChar(13)); break;
            case 't': out.append(QChar(9)); break;
            case 'v': out.append(QChar(11)); break;
            default: break; // unknown escape: both characters are dropped
            }
            i += 2;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

}}}} // namespace com::vorlen::lang::parser
