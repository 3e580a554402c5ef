// A console reporter that also remembers each benchmark's time, so that a benchmark program
// can print the ratios between its own measurements and their peers' after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Time per iteration of a benchmark by its full name; negative when it did not run.
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> times_;
};

// Adds `key`: `value` to the figures file that tools/bench.sh collects (the file named by
// COLOURING_FIGURES, one "key value" line each), and prints it.
inline void figure(const std::string& key, double value, const char* goal) {
  std::printf("figure %-30s %10.4f  (goal %s)\n", key.c_str(), value, goal);
  if (const char* path = std::getenv("COLOURING_FIGURES")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s %.6g\n", key.c_str(), value);
      std::fclose(f);
    }
  }
}

// The median of some measurements (the middle of repeated runs, so that one hiccup of the
// machine neither flatters nor spoils a figure).
inline double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Prints "label: a / b = ratio (target ...)" when both ran.
inline void printRatio(const RecordingReporter& r, const std::string& label, const std::string& a,
                       const std::string& b, const char* target) {
  double ta = r.time(a), tb = r.time(b);
  if (ta < 0 || tb <= 0) return;
  std::printf("%-44s %10.4f  (%s)\n", label.c_str(), ta / tb, target);
}

// The whole main() of a benchmark program: runs the benchmarks, then lets `ratios` print the
// comparisons with their peers from the recorded times.
inline int runAndReport(int argc, char** argv,
                        const std::function<void(const RecordingReporter&)>& ratios) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nRatios (lower is better):\n");
  ratios(rep);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
