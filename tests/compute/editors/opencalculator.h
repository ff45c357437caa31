// Shared by the program tests of the calculator: a click on the tool bar's calculator button
// ("计算器", found on the screen by its picture) of a running program.
#pragma once

#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QImage>

namespace opencalculator {

// The window "扩展Sympy计算器" the click opened, or empty when there was no button or no window.
inline QString openCalculator(const XSession &x, ProgramRun &run)
{
    const QImage button(":/cursor/icon/calc.png");
    if (button.isNull())
        return QString();
    const QPoint at = waitForPicture(x, button, QRect(0, 0, 1600, 120));
    if (at.x() < 0 || !x.run({"mousemove", QString::number(at.x()), QString::number(at.y())})
        || !x.run({"click", "1"}))
        return QString();
    return run.waitForWindow("扩展Sympy计算器");
}

} // namespace opencalculator
