// Path data of SVG "d" attributes, read into one action per command letter.
#pragma once

#include "lang/svg/oxsvglanguage.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

// One command letter as written, with the numbers that follow it.
class OxSvgAction : public QObject {
public:
    OxSvgAction();
    ~OxSvgAction() override;

    // The number at index; 0 for one that was not written, so that a command
    // given too few numbers ("M10") reads the missing ones as 0.
    virtual double param(int index);

    QString command;
    QVector<double> *params;
};

// The path-data language. The grammar checks no counts: any letter takes any
// number of numbers, and the painter uses only the ones it needs.
class OxSvgPathD : public OxSvgLanguage {
public:
    // The one instance, made on first use and kept for the life of the process.
    static OxSvgPathD *instance();

    void buildRules() override;
};

}}}}} // namespace com::vorlen::lang::parser::svg
