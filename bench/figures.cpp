/*
 * Keeps each measured value under a name in one table that lasts as long as the process, and turns
 * the values into text. Measuring code adds to F(name), and printing code reads the same name
 * back. An empty figure gives NAN, which passes through a ratio and leaves its verdict blank.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>

namespace bench {

std::vector<double> Figure::Sorted() const {
  std::vector<double> s = values;
  std::sort(s.begin(), s.end());
  return s;
}

double Figure::Median() const {
  const auto s = Sorted();
  if (s.empty()) return NAN;
  const std::size_t n = s.size();
  // An even count has no middle value, so the two nearest are averaged: 1, 2, 4, 9 gives 3.
  return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

double Figure::Min() const { return values.empty() ? NAN : *std::min_element(values.begin(), values.end()); }

double Figure::Max() const { return values.empty() ? NAN : *std::max_element(values.begin(), values.end()); }

// Nearest rank, with no interpolation: of 20 values, p = 99 takes rank ceil(19.8) = 20, the
// largest.
double Figure::Percentile(double p) const {
  const auto s = Sorted();
  if (s.empty()) return NAN;
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
  // The clamp keeps p = 0 at the smallest value.
  return s[std::clamp<std::size_t>(rank, 1, s.size()) - 1];
}

Figure& F(const std::string& name) {
  // Map entries stay in place, so a returned reference survives later additions.
  static std::map<std::string, Figure> figures;
  return figures[name];
}

void PrintFigure(const char* label, const Figure& f, const char* unit, int decimals,
                 const std::string& note) {
  if (f.empty()) {
    std::printf("  %-46s (not measured)\n", label);
    return;
  }
  std::printf("  %-46s median %10.*f  min %10.*f  max %10.*f %-3s %s\n", label, decimals, f.Median(),
              decimals, f.Min(), decimals, f.Max(), unit, note.c_str());
}

void PrintLatency(const char* label, const Figure& f, const std::string& note) {
  if (f.empty()) {
    std::printf("  %-46s (not measured)\n", label);
    return;
  }
  std::printf("  %-46s median %8.3f  p99 %8.3f  min %8.3f  max %8.3f ms  (n=%zu) %s\n", label, f.Median(),
              f.Percentile(99), f.Min(), f.Max(), f.values.size(), note.c_str());
}

std::string Verdict(double value, double limit) {
  if (std::isnan(value) || std::isnan(limit)) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%s (target <= %.3g)", value <= limit ? "meets" : "MISSES", limit);
  return text;
}

std::string Ratio(const char* what, double ours, double theirs, double limit) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %.3f  %s", what, ours / theirs, Verdict(ours / theirs, limit).c_str());
  return text;
}

}  // namespace bench
