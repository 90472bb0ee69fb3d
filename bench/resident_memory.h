#pragma once

// The process's resident memory from /proc/self/status, and resetting its peak.
#include <fstream>
#include <string>

namespace tuvo::bench {

inline long long statusKiB(const char *field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ':';
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  return 0;
}

inline long long residentPeakKiB() {
  return statusKiB("VmHWM");
}

inline long long residentNowKiB() {
  return statusKiB("VmRSS");
}

// The peak counts from here on.
inline void resetResidentPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace tuvo::bench
