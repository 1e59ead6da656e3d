// Word lookup over the embedded bank: milliseconds per pattern for the
// one-pass CheckWord and for the round-by-round reference the tests keep,
// then for each pattern the reference's time over ours, and ours over the
// plain scan of "cat" (the cost a wildcard is held to: at most 3x). Times are
// CPU times, which other work on a shared machine disturbs less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/words/word_check_reference.h"
#include "words/word_bank.h"
#include "words/word_lookup.h"

namespace {

const char* const kPatterns[] = {"cat", "c?t", "c*t", "*ing", "s*s*s", "absentmindednesses", "*qxj"};

void BenchFast(benchmark::State& state, std::string pattern) {
    for (auto _ : state) {
        wf::CheckWord(pattern, 1);
        benchmark::DoNotOptimize(wf::WordMatches.data());
    }
    state.counters["finds"] = double(wf::WordMatches.size());
}

void BenchReference(benchmark::State& state, std::string pattern) {
    std::vector<wf::WordType> matches;
    for (auto _ : state) {
        wf::reference::CheckWord(pattern, 1, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["finds"] = double(matches.size());
}

// Passes every run on to the console and keeps its time for the ratio
// table: the median when --benchmark_repetitions asks for several runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> msByName;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = run.run_name.str();
            if (median || !medians_.count(name))
                msByName[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            if (median) medians_.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    wf::LoadWordBank();
    for (const char* pattern : kPatterns) {
        benchmark::RegisterBenchmark((std::string("fast/") + pattern).c_str(), BenchFast, std::string(pattern))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("reference/") + pattern).c_str(), BenchReference,
                                     std::string(pattern))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %12s %14s %8s %8s\n", "pattern", "fast ms", "reference ms", "ratio", "x plain");
    auto plain = reporter.msByName.find("fast/cat");
    for (const char* pattern : kPatterns) {
        auto fast = reporter.msByName.find(std::string("fast/") + pattern);
        auto slow = reporter.msByName.find(std::string("reference/") + pattern);
        if (fast == reporter.msByName.end()) continue;
        const double ratio = slow == reporter.msByName.end() ? 0.0 : slow->second / fast->second;
        const double overPlain = plain == reporter.msByName.end() ? 0.0 : fast->second / plain->second;
        std::printf("%-20s %12.4f %14.4f %7.1fx %7.1fx\n", pattern, fast->second,
                    slow == reporter.msByName.end() ? 0.0 : slow->second, ratio, overPlain);
    }
    benchmark::Shutdown();
    return 0;
}
