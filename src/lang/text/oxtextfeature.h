// The geometry record that layout attaches to every markup unit: where the unit starts, how far
// it reaches and which style it is drawn in.
#pragma once

#include <QObject>
#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

class OxStyle;

class OxGeoFeature : public QObject {
};

// All numbers are pixels at zoom 100 in the frame of the innermost table around the unit (the
// note's content outside tables); left and right are relative to x0, top and bottom to y0.
class OxTextFeature : public OxGeoFeature {
public:
    // Composes one line of the record; kept for inspection in a debugger.
    virtual void dump(int depth, QString name);

    int x0 = 0;
    int y0 = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    OxStyle *owner = nullptr; // the style in force when the unit was reached; not owned
};

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
