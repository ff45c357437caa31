// What the benchmarks share: the process's memory figures from the kernel and a reporter that
// keeps the median repetition of every benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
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

// Keeps the median repetition of every benchmark, in processor time and in wall time, so that
// one busy moment of the machine does not decide a figure. Keyed by the function's name,
// followed by "/" and its arguments when it has any. A benchmark that reported an error in any
// run has no figure: a ratio over it is not printed, and the program is to fail (exitCode).
class Collector : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double cpuMs = -1;
        double realMs = -1;
    };
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string &args = run.run_name.args;
            const std::string key = run.run_name.function_name + (args.empty() ? "" : "/" + args);
            if (run.error_occurred) {
                failed.insert(key);
                times.erase(key);
                continue;
            }
            if (run.run_type != Run::RT_Iteration || failed.count(key))
                continue;
            Times &t = times[key];
            t.cpu.push_back(run.GetAdjustedCPUTime());
            t.real.push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Figure figure(const std::string &name) const
    {
        auto it = times.find(name);
        if (it == times.end())
            return Figure();
        return Figure{median(it->second.cpu), median(it->second.real)};
    }

    // Prints "ratio NAME VALUE", processor time of `over` by that of `under`, when both were
    // measured; otherwise says why there is none, in a line that is not read as a ratio.
    void printRatio(const std::string &name, const std::string &over, const std::string &under)
    {
        const Figure a = figure(over);
        const Figure b = figure(under);
        if (a.cpuMs < 0 || b.cpuMs <= 0) {
            unmeasured = true;
            std::printf("no ratio %s: %s not measured\n", name.c_str(), (a.cpuMs < 0 ? over : under).c_str());
            return;
        }
        std::printf("ratio %s %.2f\n", name.c_str(), a.cpuMs / b.cpuMs);
    }
    // Names the benchmarks that reported an error, and answers the program's exit code: not 0
    // when one did or a ratio could not be measured.
    int verdict() const
    {
        for (const std::string &name : failed)
            std::printf("error: %s failed\n", name.c_str());
        return failed.empty() && !unmeasured ? 0 : 1;
    }

private:
    struct Times {
        std::vector<double> cpu;
        std::vector<double> real;
    };
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return -1;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::map<std::string, Times> times;
    std::set<std::string> failed;
    bool unmeasured = false;
};

} // namespace benchreport
