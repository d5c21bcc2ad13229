// What the benchmarks under Wine measure with: the performance counter in milliseconds and the
// median of several runs.
#pragma once
#include <windows.h>

#include <algorithm>
#include <vector>

namespace timing {

inline double now_ms() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace timing
