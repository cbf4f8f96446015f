// The benchmark's figures: every value measured under a name, over all the
// runs, and how a figure is printed (median, minimum and maximum) beside a
// target it meets or misses.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  bool empty() const { return values.empty(); }
  std::vector<double> Sorted() const;
  double Median() const;
  double Min() const;
  double Max() const;
  double Percentile(double p) const;
};

// The figure of that name (made empty the first time).
Figure& F(const std::string& name);

void PrintFigure(const char* label, const Figure& f, const char* unit, int decimals,
                 const std::string& note = "");
void PrintLatency(const char* label, const Figure& f, const std::string& note = "");
// "meets" or "MISSES" the target `limit`; nothing when either is not a number.
std::string Verdict(double value, double limit);
// `what`, ours / theirs and its verdict.
std::string Ratio(const char* what, double ours, double theirs, double limit);

}  // namespace bench
