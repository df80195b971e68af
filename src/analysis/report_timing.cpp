#include "analysis/report_timing.h"

#include <algorithm>
#include <cmath>

namespace {

// The k-th smallest (from 0) of the n intervals. Each figure picks its own instead of the whole
// list being sorted: the window takes these several times a second from up to 2,000 intervals.
double kth_smallest(double* ms, uint32_t n, uint32_t k) {
    std::nth_element(ms, ms + k, ms + n);
    return ms[k];
}

double nearest_rank(double* ms, uint32_t n, double percent) {
    double rank = std::ceil(percent / 100.0 * n);
    if (rank < 1.0) rank = 1.0;
    if (rank > n) rank = n;
    return kth_smallest(ms, n, static_cast<uint32_t>(rank) - 1);
}

}  // namespace

int timing_bin_of(double ms) {
    if (!(ms > timing_first_ms)) return 0;
    const int bin = static_cast<int>(std::floor(std::log10(ms / timing_first_ms) * timing_bins_per_decade));
    return bin < 0 ? 0 : bin >= timing_bins ? timing_bins - 1 : bin;
}

double timing_bin_floor_ms(int bin) {
    return timing_first_ms * std::pow(10.0, static_cast<double>(bin) / timing_bins_per_decade);
}

interval_figures figure_intervals(const int64_t* stamps, uint32_t count, int64_t frequency) {
    interval_figures f = {};
    if (count < 2 || frequency <= 0) return f;
    double ms[timing_max_stamps];
    const uint32_t n = std::min(count - 1, timing_max_stamps);
    const int64_t* first = stamps + (count - 1 - n);
    for (uint32_t i = 0; i < n; ++i) {
        ms[i] = static_cast<double>(first[i + 1] - first[i]) * 1000.0 / static_cast<double>(frequency);
        ++f.bins[timing_bin_of(ms[i])];
    }
    f.intervals = n;
    const double upper_middle = kth_smallest(ms, n, n / 2);
    // Below the upper middle now lie the n / 2 smallest: the lower middle is the largest of them.
    f.median_ms = n % 2 == 1 ? upper_middle : (*std::max_element(ms, ms + n / 2) + upper_middle) / 2.0;
    f.p1_ms = nearest_rank(ms, n, 1.0);
    f.p99_ms = nearest_rank(ms, n, 99.0);
    f.max_ms = *std::max_element(ms, ms + n);
    // Reports read in batches share a stamp; when most do, the median is 0 and says nothing
    // of the pad's pace, so nothing is counted as twice it.
    for (uint32_t i = 0; f.median_ms > 0.0 && i < n; ++i) {
        if (ms[i] > hiccup_medians * f.median_ms) ++f.hiccups;
    }
    return f;
}

uint32_t timing_stamps(const stamp_ring& ring, int64_t now, int64_t frequency, int64_t* out) {
    const uint32_t n = newest_stamps(ring, timing_max_stamps, out);
    const int64_t cutoff = now - timing_window_seconds * frequency;
    uint32_t old = 0;
    while (old < n && out[old] <= cutoff) ++old;
    for (uint32_t k = old; k < n; ++k) out[k - old] = out[k];
    return n - old;
}

uint32_t distinct_stamps(int64_t* stamps, uint32_t count) {
    uint32_t kept = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (kept == 0 || stamps[k] != stamps[kept - 1]) stamps[kept++] = stamps[k];
    }
    return kept;
}
