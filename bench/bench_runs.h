// What benches that time a program against its floor or peer in turns report: medians over the
// runs, and the machine's load average beside them (the machine is shared).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline double bench_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The load average of the last minute; -1 when the system does not say.
inline double bench_load_average() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Kilobytes of the process's resident memory: "VmRSS:" now, or "VmHWM:" the peak since the last
// bench_peak_reset; 0 when the system does not say.
inline int64_t bench_resident_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
    return 0;
}

// Starts a new peak for "VmHWM:".
inline void bench_peak_reset() { std::ofstream("/proc/self/clear_refs") << "5"; }
