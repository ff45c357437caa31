// The millisecond counter behind a script's util.sleep, and the wait itself. The counter is
// monotonic and 32 bits wide: it wraps after about 49 days, so spans are measured as unsigned
// differences, which stay right across the wrap.
#pragma once

#include <QtGlobal>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

// Milliseconds of a monotonic clock, modulo 2^32.
quint32 scriptMilliseconds();
// Replaces the counter (tests); an empty function restores the monotonic clock.
void setScriptMillisecondClock(std::function<quint32()> clock);

// Waits `ms` milliseconds by the counter while the events of the thread are handled (timers,
// input, hotkeys run meanwhile); it sleeps between events instead of spinning. Nothing to wait
// for when ms is 0 or less.
void waitProcessingEvents(int ms);

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
