#pragma once

// Runs the registered benchmarks of a program. A CSV file (--benchmark_out with
// --benchmark_out_format=csv) is written once at the end, with a column for every counter any
// benchmark reported: Google Benchmark's own CSV writer fixes its columns at the first benchmark
// and aborts the program at the first counter it has not seen, so the benchmarks after it never run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace BenchRun {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class WholeCsvReporter final : public benchmark::CSVReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override { m_runs.insert(m_runs.end(), runs.begin(), runs.end()); }

    void Finalize() override
    {
        // One call: the columns are the counters of every run.
        if (!m_runs.empty())
            benchmark::CSVReporter::ReportRuns(m_runs);
        benchmark::CSVReporter::Finalize();
    }

private:
    std::vector<Run> m_runs;
};
#pragma GCC diagnostic pop

// Whether the arguments (or the environment, as the library reads it) ask for a CSV file.
inline bool writesCsvFile(int argc, char **argv)
{
    const auto environment = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::string out = environment("BENCHMARK_OUT");
    std::string format = environment("BENCHMARK_OUT_FORMAT");
    constexpr std::string_view outFlag = "--benchmark_out=";
    constexpr std::string_view formatFlag = "--benchmark_out_format=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.substr(0, outFlag.size()) == outFlag)
            out = std::string(argument.substr(outFlag.size()));
        else if (argument.substr(0, formatFlag.size()) == formatFlag)
            format = std::string(argument.substr(formatFlag.size()));
    }
    return !out.empty() && format == "csv";
}

inline int runSpecified(int argc, char **argv)
{
    const bool csv = writesCsvFile(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (csv) {
        WholeCsvReporter file;
        benchmark::RunSpecifiedBenchmarks(nullptr, &file);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchRun
