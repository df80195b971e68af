#include "input/report_rate.h"

#include <cstdio>
#include <cstring>

#include "platform/counter_clock.h"

namespace {

constexpr uint64_t ring_mask = report_ring_size - 1;
static_assert((report_ring_size & ring_mask) == 0, "the ring's index is a mask");

uint32_t distinct_after(const report_rate_state* rate, int64_t cutoff, uint32_t reports) {
    return rate->xinput ? reports : stamps_after(rate->distinct, cutoff);
}

// The last stamp written, or a value no window reaches when the ring is empty.
int64_t newest_stamp(const stamp_ring& ring) {
    return ring.written == 0 ? INT64_MIN : ring.stamps[(ring.written - 1) & ring_mask];
}

// The tail's hash is taken once a report: a long report's bytes are walked once, not twice.
uint64_t tail_hash_of(const unsigned char* report, uint32_t length) {
    return length > report_keep_bytes ? report_tail_hash(report + report_keep_bytes, length - report_keep_bytes) : 0;
}

bool same_as_last(const report_rate_state* rate, const unsigned char* report, uint32_t length, uint64_t tail_hash) {
    if (length != rate->last_length) return false;
    const uint32_t kept = length < report_keep_bytes ? length : report_keep_bytes;
    if (std::memcmp(rate->last_report, report, kept) != 0) return false;
    return tail_hash == rate->last_tail_hash;
}

void keep_as_last(report_rate_state* rate, const unsigned char* report, uint32_t length, uint64_t tail_hash) {
    const uint32_t kept = length < report_keep_bytes ? length : report_keep_bytes;
    std::memcpy(rate->last_report, report, kept);
    rate->last_length = length;
    rate->last_tail_hash = tail_hash;
}

}  // namespace

void push_stamp(stamp_ring* ring, int64_t stamp) {
    ring->stamps[ring->written & ring_mask] = stamp;
    ++ring->written;
}

uint32_t stamps_after(const stamp_ring& ring, int64_t cutoff) {
    const uint64_t held = ring.written < report_ring_size ? ring.written : report_ring_size;
    const uint64_t first = ring.written - held;
    // The first held stamp later than the cutoff; everything from there on counts.
    uint64_t low = 0;
    uint64_t high = held;
    while (low < high) {
        const uint64_t mid = low + (high - low) / 2;
        if (ring.stamps[(first + mid) & ring_mask] > cutoff) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return static_cast<uint32_t>(held - low);
}

uint32_t newest_stamps(const stamp_ring& ring, uint32_t max, int64_t* out) {
    const uint64_t held = ring.written < report_ring_size ? ring.written : report_ring_size;
    const uint64_t n = held < max ? held : max;
    const uint64_t first = ring.written - n;
    for (uint64_t k = 0; k < n; ++k) out[k] = ring.stamps[(first + k) & ring_mask];
    return static_cast<uint32_t>(n);
}

int32_t nearest_standard_rate(uint32_t per_second) {
    for (int32_t hz : standard_report_rates) {
        // Within 10% either way; the bands of neighbours (a factor of 2 apart) never overlap.
        const uint64_t scaled = static_cast<uint64_t>(per_second) * 10;
        if (scaled >= static_cast<uint64_t>(hz) * 9 && scaled <= static_cast<uint64_t>(hz) * 11) return hz;
    }
    return 0;
}

rate_steadiness next_steadiness(rate_steadiness before, int32_t nearest_hz, int64_t now) {
    if (nearest_hz == before.candidate_hz) return before;
    return rate_steadiness{nearest_hz, now};
}

int32_t steady_rate(const rate_steadiness& s, int64_t now, int64_t frequency) {
    if (s.candidate_hz == 0 || now - s.since < frequency) return 0;
    return s.candidate_hz;
}

void format_report_rate(char* out, size_t size, const report_rate_summary& summary) {
    if (summary.xinput) {
        std::snprintf(out, size, "XInput: %lu changes/s (at least)", static_cast<unsigned long>(summary.reports));
    } else if (summary.standard_hz > 0) {
        std::snprintf(out, size, "Reports: %lu/s, %lu/s distinct (%ld Hz)", static_cast<unsigned long>(summary.reports),
                      static_cast<unsigned long>(summary.distinct), static_cast<long>(summary.standard_hz));
    } else {
        std::snprintf(out, size, "Reports: %lu/s, %lu/s distinct", static_cast<unsigned long>(summary.reports),
                      static_cast<unsigned long>(summary.distinct));
    }
}

int32_t limiting_report_hz(const report_rate_summary& summary) {
    if (summary.xinput) return 0;
    if (summary.standard_hz > 0) return summary.standard_hz;
    return summary.reports > summary.distinct ? static_cast<int32_t>(summary.reports) : 0;
}

uint64_t report_tail_hash(const unsigned char* bytes, uint32_t length) {
    // FNV-1a over eight bytes at a step, then the bytes left: a report of kilobytes costs a
    // cycle or so a word, and any one changed byte still changes the hash (each step is a
    // bijection of the hash so far for a given word).
    uint64_t hash = 14695981039346656037ull;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof(word));
        hash ^= word;
        hash *= 1099511628211ull;
    }
    for (; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

void count_hid_reports(report_rate_state* rate, const unsigned char* reports, DWORD size, DWORD count, int64_t now) {
    if (size == 0 || count == 0) return;
    // One stamp for the batch: the reports arrived before the window read them, and `now` is
    // the moment the program learned of them.
    for (DWORD k = 0; k < count; ++k, reports += size) {
        push_stamp(&rate->reports, now);
        const uint64_t tail_hash = tail_hash_of(reports, size);
        if (!same_as_last(rate, reports, size, tail_hash)) {
            push_stamp(&rate->distinct, now);
            keep_as_last(rate, reports, size, tail_hash);
        }
    }
}

void count_xinput_packet(report_rate_state* rate, DWORD packet_number) {
    rate->xinput = 1;
    const DWORD steps = packet_number - rate->last_packet;
    const bool first = !rate->have_packet;
    rate->have_packet = 1;
    rate->last_packet = packet_number;
    // More steps than a second could hold at any rate means the pad started counting afresh
    // (reconnected): the new number is only a starting point.
    if (first || steps == 0 || steps > report_ring_size) return;
    const int64_t now = counter_ticks();
    for (DWORD k = 0; k < steps; ++k) push_stamp(&rate->reports, now);
}

void look_at_report_rate(report_rate_state* rate) {
    const int64_t frequency = counter_frequency();
    const int64_t now = counter_ticks();
    const uint32_t distinct = distinct_after(rate, now - frequency, stamps_after(rate->reports, now - frequency));
    rate->steadiness = next_steadiness(rate->steadiness, nearest_standard_rate(distinct), now);
}

report_rate_summary read_report_rate(const report_rate_state* rate) {
    const int64_t frequency = counter_frequency();
    const int64_t now = counter_ticks();
    report_rate_summary summary;
    summary.xinput = rate->xinput;
    summary.reports = stamps_after(rate->reports, now - frequency);
    summary.distinct = distinct_after(rate, now - frequency, summary.reports);
    // A rate the count no longer matches is not named, even before the next look records it.
    const rate_steadiness seen = next_steadiness(rate->steadiness, nearest_standard_rate(summary.distinct), now);
    summary.standard_hz = rate->xinput ? 0 : steady_rate(seen, now, frequency);
    return summary;
}

bool report_rate_moving(const report_rate_state* rate, bool shown_zero, int64_t now) {
    if (!shown_zero) return true;
    if (rate->reports.written == 0) return false;
    return newest_stamp(rate->reports) > now - counter_frequency();
}

// What the view last drew is the view's, so the readout still counts as moving until the view
// has drawn the 0/s that follows.
void reset_report_rate(report_rate_state* rate) { std::memset(rate, 0, sizeof(*rate)); }
