// Maxima text of a tree of formula units, and a walk over such a tree whose
// listener points fire before and after each unit. Both switch on the unit's
// kind, 1 to 67; a kind without text gives "".
#pragma once

#include "shell/flow/gu.h"
#include "shell/flow/listenerpoints.h"

#include <QList>
#include <QObject>
#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace math {

class MathUnit;

// One payload field; what it holds depends on the unit's kind.
struct MathField {
    MathUnit *unit = nullptr;      // a child unit
    QString text;
    qint32 numbers[2] = {0, 0};    // one or two integers (counts, an order, a direction)
    quint8 flags[2] = {0, 0};      // two one-byte flags (interval ends closed)
    QList<MathUnit *> units;       // a list of child units
};

// A node of a formula-unit tree. It owns the units its fields hold.
class MathUnit {
public:
    MathUnit() = default;
    // owning: a copy would free the same children twice
    MathUnit(const MathUnit &) = delete;
    MathUnit &operator=(const MathUnit &) = delete;
    virtual ~MathUnit();
    virtual int kind() const = 0;

    MathField a, b, c, d, e;
};

class MaximaWalkContext : public utils::GuContext {
public:
    MaximaWalkContext();
    ~MaximaWalkContext() override;

    utils::GLP1<MathUnit *> *enter; // a unit, before its children are walked
    utils::GLP1<MathUnit *> *leave; // the same unit, after them
};

class MaximaUtil : public QObject {
public:
    static MaximaUtil *create(); // the caller owns it

    // Pre-order through enter, post-order through leave; a null unit does nothing.
    virtual void walk(MaximaWalkContext *context, MathUnit *unit);
    virtual QString unitToMaxima(MathUnit *unit);

private:
    MaximaUtil() = default;
};

}}}}}} // namespace com::vorlen::pinwell::ui::formula::math
