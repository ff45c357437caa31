// Shared by the tests over formula-unit trees: a unit of any kind, its fields set by the test.
#pragma once

#include "lang/units/maximautil.h"

namespace testunit {

class Unit : public com::vorlen::pinwell::ui::formula::math::MathUnit {
public:
    explicit Unit(int kind) : kind_(kind) {}
    int kind() const override { return kind_; }

private:
    int kind_;
};

} // namespace testunit
