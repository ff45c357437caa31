// What the benchmarks share: the process's memory figures from the kernel and a reporter that
// keeps the fastest repetition of every benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchreport {

// Resident and peak resident memory of this process, in kB, from the kernel's status lines.
inline long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Sets the peak resident figure back to the current one.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The peak resident memory that `work` reaches above the resident memory before it, in kB, freed
// memory handed back first. Warns when the peak could not be reset (it then covers earlier work).
inline long peakKbOf(const std::function<void()> &work)
{
    malloc_trim(0);
    const bool reset = resetPeak();
    const long before = statusKb("VmRSS");
    work();
    const long peak = statusKb("VmHWM") - before;
    if (!reset)
        std::printf("warning: the peak could not be reset; it covers what came before as well\n");
    return peak;
}

// Keeps the fastest repetition of every benchmark, in processor time and in wall time: the
// figures least disturbed by other work on the machine; and the median of the repetitions.
// Keyed by the function's name, followed by "/" and its arguments when it has any.
class Collector : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double cpuMs = -1;
        double realMs = -1;
    };
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string &args = run.run_name.args;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    Figure &m = median[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
                    m.cpuMs = run.GetAdjustedCPUTime();
                    m.realMs = run.GetAdjustedRealTime();
                }
                continue;
            }
            Figure &f = fastest[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
            const double cpu = run.GetAdjustedCPUTime();
            const double real = run.GetAdjustedRealTime();
            if (f.cpuMs < 0 || cpu < f.cpuMs)
                f.cpuMs = cpu;
            if (f.realMs < 0 || real < f.realMs)
                f.realMs = real;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Figure figure(const std::string &name) const
    {
        auto it = fastest.find(name);
        return it == fastest.end() ? Figure() : it->second;
    }
    // The median of the repetitions (benchmarks with more than one).
    Figure medianFigure(const std::string &name) const
    {
        auto it = median.find(name);
        return it == median.end() ? Figure() : it->second;
    }
    std::map<std::string, Figure> fastest;
    std::map<std::string, Figure> median;
};

} // namespace benchreport
