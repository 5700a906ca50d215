// The benchmark program's own main: the usual console report, then a table
// of every figure as a ratio to its floor and whether it meets its goal.
#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace figures {
namespace {

struct Comparison {
  std::string figure, floor;
  Per per;
  double goal;  // 0: no goal, shown for reference
};

// In seconds; per_item stays 0 for a benchmark that reports no item rate, which the table in main
// takes as nothing to compare.
struct Times {
  double per_call = 0, per_item = 0;
};

// A local static, built on first use: compare is called from initialisers of namespace-scope
// constants in other source files, which can run before a namespace-scope list here would have
// been constructed.
std::vector<Comparison> &comparisons() {
  static std::vector<Comparison> list;
  return list;
}

// Keeps the time per call and per item of every run, by benchmark name; with
// repetitions, the median of them.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) failed_ = true;
      // Aggregate rows (mean, median, deviation) would mix with the single repetitions that
      // times() takes its own median of.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Times t;
      t.per_call = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto items = run.counters.find("items_per_second");
      // The rate is inverted to a time: 2e9 items per second become 0.5 ns an item.
      if (items != run.counters.end() && items->second.value > 0) t.per_item = 1.0 / items->second.value;
      runs_[run.benchmark_name()].push_back(t);
    }
  }
  std::map<std::string, Times> times() const {
    std::map<std::string, Times> medians;
    for (const auto &[name, list] : runs_) medians[name] = {median(list, &Times::per_call), median(list, &Times::per_item)};
    return medians;
  }

 private:
  // Needs a non-empty list, which holds because ReportRuns creates a map entry only when it adds a
  // run to it. An even count averages the middle two: of 4 values, v[1] and v[2].
  static double median(const std::vector<Times> &list, double Times::*field) {
    std::vector<double> v;
    for (const Times &t : list) v.push_back(t.*field);
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  std::map<std::string, std::vector<Times>> runs_;
  bool failed_ = false;

 public:
  bool failed() const { return failed_; }
};

std::string readable(double seconds) {
  char text[32];
  if (seconds < 1e-6) {
    std::snprintf(text, sizeof text, "%.3f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  }
  return text;
}

}  // namespace

// The names are not checked here; main looks them up after the runs and leaves out a pair when
// either has no recorded time.
void compare(const std::string &figure, const std::string &floor, Per per, double goal) {
  comparisons().push_back({figure, floor, per, goal});
}

}  // namespace figures

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the library's own flags from argv, so what remains is unknown.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  figures::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const auto times = collector.times();
  std::printf("\n%-30s %12s %-26s %12s %5s %7s %s\n", "figure", "time", "floor", "time", "per", "ratio", "goal");
  for (const auto &c : figures::comparisons()) {
    auto f = times.find(c.figure), b = times.find(c.floor);
    if (f == times.end() || b == times.end()) continue;  // filtered out
    bool per_call = c.per == figures::Per::call;
    double ft = per_call ? f->second.per_call : f->second.per_item;
    double bt = per_call ? b->second.per_call : b->second.per_item;
    // A missing item count shows up here as 0 and would otherwise be divided by.
    if (ft <= 0 || bt <= 0) continue;
    double ratio = ft / bt;
    std::string goal = "-";
    if (c.goal > 0) {
      char text[32];
      // The unrounded ratio is tested, so 2.004 against a goal of 2 prints as 2.00 and MISSED. A
      // missed goal leaves the exit status alone.
      std::snprintf(text, sizeof text, "<= %.3g: %s", c.goal, ratio <= c.goal ? "met" : "MISSED");
      goal = text;
    }
    std::printf("%-30s %12s %-26s %12s %5s %7.2f %s\n", c.figure.c_str(), figures::readable(ft).c_str(),
                c.floor.c_str(), figures::readable(bt).c_str(), per_call ? "call" : "item", ratio, goal.c_str());
  }
  // A benchmark that stopped with an error fails the run.
  return collector.failed() ? 1 : 0;
}
