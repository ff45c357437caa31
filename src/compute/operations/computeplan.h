// The compute operation in its two stages: the diagram around a "@compute" shape checked and
// turned into one Python program (imports, data source, model), then that program run once per
// output linked to a sink, with the results written into the shapes the sinks link to.
#pragma once

#include "compute/operations/configcompute.h"

#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

struct ComputePlan {
    // False when a check of the diagram failed: then there is no script.
    bool ok = true;
    QString script;
    // The NumPy name of the first input variable, which the output loops run over; may be empty.
    QString firstInput;
    FormulaNodes outputs;
    FormulaNodes sinks;
};

// Walks the diagram from the compute shape's root, checks it (each problem a message in the
// output window) and builds the script.
ComputePlan planCompute(FormulaNode *computeRoot);

// Runs the plan's script once per output and sink linked to it and writes the results back:
// a table into the shapes a "@data" sink links to, a figure into those of a "@to-shape" sink,
// a CSV file for a "@to-file" sink. Figure lines stay in the plan's script for later sinks.
void writeBack(ComputePlan *plan);

// The file a "@from-file" source (statementRule "rFromFile", the shapes linked into it) or a
// "@to-file" sink ("rToFile", the shapes it links to) names with "@file", the last one found
// winning; "unknown.csv" without one. A bare name lies in the folder of the last document file.
QString dataFileName(FormulaNode *root, const char *statementRule, bool incoming);

// Templates of generated Python pass through dedent; every line ends with CR LF.
QString scriptPiece(const QString &piece);

}}}}} // namespace com::vorlen::pinwell::ui::formula
