// How often the controller really reports. Every report (HID) or every step of XInput's packet
// number is stamped with the performance counter (platform/counter_clock) into a fixed ring; the readout counts the
// stamps of the last second. Nothing here allocates: a flood costs one store per report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

// A power of two, and a second's worth at the fastest rate a USB controller reports (8 kHz).
// A faster flood saturates the count at this size rather than losing the older half of it.
constexpr uint32_t report_ring_size = 8192;
// Reports up to this length are compared byte for byte; the bytes past it by a hash. Every
// common pad's report fits (USB full speed carries at most 64 bytes per interrupt packet).
constexpr uint32_t report_keep_bytes = 128;

// The rates a USB device's polling interval gives (1 ms frames and 125 us microframes).
constexpr int32_t standard_report_rates[] = {125, 250, 500, 1000, 2000, 4000, 8000};

struct stamp_ring {
    int64_t stamps[report_ring_size];  // performance-counter values, oldest overwritten first
    uint64_t written;                  // stamps ever written (64 bits: never wraps in practice)
};

// A standard rate that has to hold for a whole second before the readout names it.
struct rate_steadiness {
    int32_t candidate_hz;  // the standard rate the last look matched; 0 for none
    int64_t since;         // counter value when the candidate was first matched
};

struct report_rate_summary {
    uint32_t reports;     // per second: every report, or XInput packet-number steps
    uint32_t distinct;    // per second: reports whose bytes differ from the one before (HID)
    int32_t standard_hz;  // the steady standard rate of the distinct reports; 0 while unknown
    uint8_t xinput;       // the counts come from XInput's packet number
};

struct report_rate_state {
    stamp_ring reports;
    stamp_ring distinct;
    unsigned char last_report[report_keep_bytes];
    uint32_t last_length;     // 0 until a report was seen
    uint64_t last_tail_hash;  // of the bytes past report_keep_bytes
    DWORD last_packet;
    uint8_t have_packet;
    uint8_t xinput;
    rate_steadiness steadiness;
};

// ---- Plain functions over stamps and counts ---------------------------------------------------

void push_stamp(stamp_ring* ring, int64_t stamp);
// How many of the ring's stamps are later than `cutoff`. Stamps are written in order, so this
// is a binary search over what the ring still holds.
uint32_t stamps_after(const stamp_ring& ring, int64_t cutoff);
// The newest stamps the ring holds, at most `max`, oldest first, into `out`; returns how many.
uint32_t newest_stamps(const stamp_ring& ring, uint32_t max, int64_t* out);
// The standard rate within 10% of a measured per-second count, or 0: a pad that sends 60
// distinct reports a second is not a 125 Hz pad.
int32_t nearest_standard_rate(uint32_t per_second);
// One look at the nearest standard rate at counter value `now`; the result names it once it
// has been the same for a full second (`frequency` counts).
rate_steadiness next_steadiness(rate_steadiness before, int32_t nearest_hz, int64_t now);
int32_t steady_rate(const rate_steadiness& s, int64_t now, int64_t frequency);
// "Reports: 1000/s, 250/s distinct (250 Hz)" or "XInput: 250 changes/s (at least)".
void format_report_rate(char* out, size_t size, const report_rate_summary& summary);
// The report rate a press can be held against: the steady standard rate, or else the count
// of a controller that repeats reports (it reports on a clock, so the count is its rate). A
// controller that only reports changes shows how often things changed, not how often it could
// have reported: 0, unknown. XInput's count is a lower bound: unknown too.
int32_t limiting_report_hz(const report_rate_summary& summary);
// What stands for the bytes of a report past report_keep_bytes when two reports are compared.
uint64_t report_tail_hash(const unsigned char* bytes, uint32_t length);

// ---- The readout ------------------------------------------------------------------------------

// The `count` reports of one WM_INPUT, each `size` bytes, all stamped `now` (counter ticks).
void count_hid_reports(report_rate_state* rate, const unsigned char* reports, DWORD size, DWORD count, int64_t now);
// A successful XInputGetState: each step of the packet number since the last one is a change.
void count_xinput_packet(report_rate_state* rate, DWORD packet_number);
// One look at the readout now: the standard rate it matches starts or keeps its second of
// steadiness. Taken once before each frame that shows the readout, and when a test ends.
void look_at_report_rate(report_rate_state* rate);
// The readout now, as the last look left its steadiness and as a look now would see it.
report_rate_summary read_report_rate(const report_rate_state* rate);
// Whether a readout reads 0/s, as the view shows it before any report.
inline bool readout_is_zero(const report_rate_summary& summary) {
    return summary.reports == 0 && summary.distinct == 0;
}
// Whether the readout would show anything other than what the view last drew (`shown_zero`:
// it drew 0/s, or nothing yet) without a report arriving: true while the last second holds
// stamps, and once more to draw the 0/s.
bool report_rate_moving(const report_rate_state* rate, bool shown_zero, int64_t now);
// Forget everything counted: the controller went away, or a new one was chosen. The next
// frame shows 0/s.
void reset_report_rate(report_rate_state* rate);
