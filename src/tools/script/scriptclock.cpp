#include "tools/script/scriptclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

namespace {

std::function<quint32()> &clockOverride()
{
    static std::function<quint32()> clock;
    return clock;
}

quint32 monotonicMilliseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return quint32(timer.elapsed());
}

// The longest single sleep between two looks at the counter: a replaced counter need not run
// with the real time.
constexpr int longestSlice = 50;

} // namespace

quint32 scriptMilliseconds() { return clockOverride() ? clockOverride()() : monotonicMilliseconds(); }

void setScriptMillisecondClock(std::function<quint32()> clock) { clockOverride() = std::move(clock); }

void waitProcessingEvents(int ms)
{
    if (ms <= 0)
        return;
    const quint32 span = quint32(ms);
    const quint32 start = scriptMilliseconds();
    for (;;) {
        const quint32 passed = scriptMilliseconds() - start;
        if (passed >= span)
            return;
        // Wakes the wait below should no event come before the time is up.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(qMin<quint32>(span - passed, longestSlice)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
