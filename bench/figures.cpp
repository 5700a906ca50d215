// The benchmark program's entry (the wrapped main: the program runs inside it,
// see egascene_runs_program): Google Benchmark's usual console report,
// then every figure as a ratio to its floor, measured in alternating pairs,
// and whether it meets its goal.
//
//   egascene_bench [Google Benchmark flags] [--pairs=N] [--batch_ms=MS] [--figures_only]
//
// --pairs: pairs of batches per ratio (21); --batch_ms: the length of one
// batch (3); --figures_only: no Google Benchmark runs, only the ratios. The
// ratios follow --benchmark_filter, applied to the figure's name.
#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <vector>

#ifndef EGASCENE_BUILD_FLAGS
#define EGASCENE_BUILD_FLAGS "(unknown)"
#endif

namespace figures {
namespace {

struct Comparison {
  std::string figure, floor;
  Per per;
  double goal;  // 0: no goal, shown for reference
};

// A local static, built on first use: compare is called from initialisers of namespace-scope
// constants in other source files, which can run before a namespace-scope list here would have
// been constructed.
std::vector<Comparison> &comparisons() {
  static std::vector<Comparison> list;
  return list;
}

std::map<std::string, Case> &cases() {
  static std::map<std::string, Case> list;
  return list;
}

double median_of(std::vector<double> v, double at = 0.5) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  double place = at * static_cast<double>(v.size() - 1);
  std::size_t low = static_cast<std::size_t>(place);
  if (low + 1 >= v.size()) return v[low];
  return v[low] + (place - static_cast<double>(low)) * (v[low + 1] - v[low]);
}

// Times per call and per item of every Google Benchmark run by name; with
// repetitions, the median of them. The ratios of benchmarks that are not
// cases come from these.
class Collector : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double per_call = 0, per_item = 0;
  };
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) failed_ = true;
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      double call = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto items = run.counters.find("items_per_second");
      double item = items != run.counters.end() && items->second.value > 0 ? 1.0 / items->second.value : 0;
      calls_[run.benchmark_name()].push_back(call);
      items_[run.benchmark_name()].push_back(item);
    }
  }
  bool find(const std::string &name, Times *t) const {
    auto c = calls_.find(name);
    if (c == calls_.end()) return false;
    *t = {median_of(c->second), median_of(items_.at(name))};
    return true;
  }
  bool failed() const { return failed_; }

 private:
  std::map<std::string, std::vector<double>> calls_, items_;
  bool failed_ = false;
};

struct Settings {
  int pairs = 21;
  double batch_seconds = 0.003;
  bool figures_only = false;
};

// One batch of n repetitions: seconds, and the case's complaint if any.
double time_batch(const Case &c, std::int64_t n, std::string *error) {
  if (c.prepare) c.prepare();
  auto start = std::chrono::steady_clock::now();
  c.repeat(n);
  auto end = std::chrono::steady_clock::now();
  if (c.finish) c.finish();
  if (c.check && error->empty()) *error = c.check();
  return std::chrono::duration<double>(end - start).count();
}

// Repetitions that fill one batch of about `seconds`.
std::int64_t batch_size(const Case &c, double seconds, std::string *error) {
  std::int64_t n = 1;
  for (;;) {
    double t = time_batch(c, n, error);
    if (t >= seconds / 4 || n >= (std::int64_t{1} << 40)) {
      double per = t / static_cast<double>(n);
      return std::max<std::int64_t>(1, static_cast<std::int64_t>(seconds / std::max(per, 1e-12)));
    }
    n *= 4;
  }
}

struct Paired {
  double figure_call, floor_call;  // medians of the batches, seconds a call
  double ratio, low, high;         // median and middle half of the pair ratios
};

// The figure and its floor in alternating batches, the order swapped every
// pair, so that both meet the machine in the same state.
Paired measure_pairs(const Case &figure, const Case &floor, Per per, const Settings &s, std::string *error) {
  std::int64_t nf = batch_size(figure, s.batch_seconds, error);
  std::int64_t nb = batch_size(floor, s.batch_seconds, error);
  double scale = 1;
  if (per == Per::item && figure.items > 0 && floor.items > 0)
    scale = static_cast<double>(floor.items) / static_cast<double>(figure.items);
  std::vector<double> ratios, calls_f, calls_b;
  for (int i = 0; i < s.pairs; i++) {
    double tf, tb;
    if (i % 2 == 0) {
      tf = time_batch(figure, nf, error);
      tb = time_batch(floor, nb, error);
    } else {
      tb = time_batch(floor, nb, error);
      tf = time_batch(figure, nf, error);
    }
    double cf = tf / static_cast<double>(nf), cb = tb / static_cast<double>(nb);
    calls_f.push_back(cf);
    calls_b.push_back(cb);
    ratios.push_back(cf / cb * scale);
  }
  return {median_of(calls_f), median_of(calls_b), median_of(ratios), median_of(ratios, 0.25),
          median_of(ratios, 0.75)};
}

std::string readable(double seconds) {
  char text[32];
  if (seconds < 1e-6) {
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  }
  return text;
}

// Takes this program's own flags out of argv.
bool take_flags(int *argc, char **argv, Settings *s) {
  int kept = 1;
  for (int i = 1; i < *argc; i++) {
    const char *a = argv[i];
    if (std::strncmp(a, "--pairs=", 8) == 0) {
      s->pairs = std::atoi(a + 8);
      if (s->pairs < 1) return false;
    } else if (std::strncmp(a, "--batch_ms=", 11) == 0) {
      s->batch_seconds = std::atof(a + 11) / 1e3;
      if (!(s->batch_seconds > 0)) return false;
    } else if (std::strcmp(a, "--figures_only") == 0) {
      s->figures_only = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  argv[kept] = nullptr;
  return true;
}

bool selected(const std::string &filter, const std::string &name) {
  if (filter.empty() || filter == "all") return true;
  bool negative = filter[0] == '-';
  bool match = std::regex_search(name, std::regex(negative ? filter.substr(1) : filter));
  return match != negative;
}

}  // namespace

void add(const std::string &name, Case work) {
  cases()[name] = work;
  benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State &state) {
    if (work.prepare) work.prepare();
    const benchmark::IterationCount n = state.max_iterations;
    while (state.KeepRunningBatch(n)) work.repeat(n);
    if (work.finish) work.finish();
    if (work.check) {
      std::string error = work.check();
      if (!error.empty()) state.SkipWithError(error.c_str());
    }
    if (work.items > 0) state.SetItemsProcessed(state.iterations() * work.items);
  });
}

// The names are not checked here; main looks them up after the runs and leaves out a pair when
// either has no recorded time.
void compare(const std::string &figure, const std::string &floor, Per per, double goal) {
  comparisons().push_back({figure, floor, per, goal});
}

}  // namespace figures

extern "C" int __wrap_main(int argc, char **argv) {
  using namespace figures;
  Settings settings;
  if (!take_flags(&argc, argv, &settings)) {
    std::fprintf(stderr, "egascene_bench: --pairs wants 1 or more, --batch_ms a time above 0\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  if (!settings.figures_only) benchmark::RunSpecifiedBenchmarks(&collector);
  const std::string filter = benchmark::GetBenchmarkFilter();
  benchmark::Shutdown();

  std::printf("\nbuilt with %s, %s\n", __VERSION__, EGASCENE_BUILD_FLAGS);
  std::printf("ratios: median of %d pairs of %.3g ms batches, figure and floor alternating; "
              "'middle half' spans the 25th to 75th percentile of the pair ratios\n",
              settings.pairs, settings.batch_seconds * 1e3);
  std::printf("%-30s %10s %-30s %10s %4s %6s %13s %s\n", "figure", "time", "floor", "time", "per", "ratio",
              "middle half", "goal");
  bool failed = collector.failed();
  for (const Comparison &c : comparisons()) {
    if (!selected(filter, c.figure)) continue;
    auto f = cases().find(c.figure), b = cases().find(c.floor);
    Paired p{};
    std::string spread;
    if (f != cases().end() && b != cases().end()) {
      std::string error;
      p = measure_pairs(f->second, b->second, c.per, settings, &error);
      if (!error.empty()) {
        std::printf("%-30s failed: %s\n", c.figure.c_str(), error.c_str());
        failed = true;
        continue;
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.2f-%.2f", p.low, p.high);
      spread = text;
    } else {
      Collector::Times tf, tb;
      if (!collector.find(c.figure, &tf) || !collector.find(c.floor, &tb)) continue;  // not run
      bool per_call = c.per == Per::call;
      p.figure_call = tf.per_call;
      p.floor_call = tb.per_call;
      double ft = per_call ? tf.per_call : tf.per_item, bt = per_call ? tb.per_call : tb.per_item;
      if (ft <= 0 || bt <= 0) continue;
      p.ratio = ft / bt;
      spread = "one by one";
    }
    std::string goal = "-";
    if (c.goal > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "<= %.3g: %s", c.goal, p.ratio <= c.goal ? "met" : "MISSED");
      goal = text;
    }
    std::printf("%-30s %10s %-30s %10s %4s %6.2f %13s %s\n", c.figure.c_str(), readable(p.figure_call).c_str(),
                c.floor.c_str(), readable(p.floor_call).c_str(), c.per == Per::call ? "call" : "item", p.ratio,
                spread.c_str(), goal.c_str());
    std::fflush(stdout);
  }
  // A benchmark that stopped with an error fails the run.
  return failed ? 1 : 0;
}
