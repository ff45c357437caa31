// The "transform" attribute of SVG elements: "translate" and "scale" calls.
#pragma once

#include "lang/svg/oxsvglanguage.h"

#include <QList>
#include <QObject>
#include <QString>

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

class OxSvgParam : public QObject {
public:
    explicit OxSvgParam(double value = 0.0);
    double value;
};

// One transform call; owns its parameters.
class OxSvgCall : public QObject {
public:
    OxSvgCall();
    ~OxSvgCall() override;

    QString name; // "translate" or "scale"
    QList<OxSvgParam *> *params;
};

// The transform language: one or more calls, each with at least one number,
// further numbers optionally separated by commas. Other functions fail the text.
class OxSvgTransform : public OxSvgLanguage {
public:
    // The one instance, made on first use and kept for the life of the process.
    static OxSvgTransform *instance();
    // Parses two fixed texts and drops the results; start-up runs it once, which
    // also builds the grammar before the first picture needs it.
    static void selfTest();

    void buildRules() override;
};

}}}}} // namespace com::vorlen::lang::parser::svg
