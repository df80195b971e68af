#include "analysis/analysis_report.h"

#include <cstdio>
#include <cstring>

const char analysis_report_file[] = "vantorel-report.txt";

namespace {

// Beside the real file, so the final move stays on one volume and is a plain rename.
const char report_temp_file[] = "vantorel-report.txt.tmp";

const char* yes_no(uint8_t v) { return v ? "yes" : "no"; }

// Appends a line; the text stays terminated and within its buffer whatever the line's length.
void append_line(char* out, size_t size, size_t* used, const char* line) {
    if (*used + 1 >= size) return;
    const int n = std::snprintf(out + *used, size - *used, "%s\n", line);
    if (n < 0) return;
    const size_t room = size - *used - 1;
    *used += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
}

}  // namespace

double tidy_percent(double percent) { return percent > -0.05 && percent < 0.05 ? 0.0 : percent; }

void format_timing_line(char* out, size_t size, const char* which, const interval_figures& f) {
    if (f.intervals == 0) {
        std::snprintf(out, size, "reports: %s median_ms=n/a p1_ms=n/a p99_ms=n/a max_ms=n/a hiccups=0", which);
        return;
    }
    std::snprintf(out, size, "reports: %s median_ms=%.2f p1_ms=%.2f p99_ms=%.2f max_ms=%.2f hiccups=%d", which,
                  f.median_ms, f.p1_ms, f.p99_ms, f.max_ms, static_cast<int>(f.hiccups));
}

void format_stick_line(char* out, size_t size, const char* x_name, const char* y_name, const stick_figures& f) {
    char rest[96];
    if (f.rest_known) {
        std::snprintf(rest, sizeof(rest), "rest_x=%.1f%% rest_y=%.1f%% wander=%.1f%%", tidy_percent(f.rest_x_percent),
                      tidy_percent(f.rest_y_percent), f.wander_percent);
    } else {
        std::snprintf(rest, sizeof(rest), "rest_x=n/a rest_y=n/a wander=n/a");
    }
    char round[48];
    if (f.outline.sectors_reached > 0) {
        std::snprintf(round, sizeof(round), "circularity=%.1f%%", f.outline.circularity_percent);
    } else {
        std::snprintf(round, sizeof(round), "circularity=n/a");
    }
    char deadzone[32];
    if (f.rest_known) {
        std::snprintf(deadzone, sizeof(deadzone), "deadzone=%.1f%%", f.deadzone_percent);
    } else {
        std::snprintf(deadzone, sizeof(deadzone), "deadzone=n/a");
    }
    char step[24];
    if (f.step > 0) {
        std::snprintf(step, sizeof(step), "step=%d", static_cast<int>(f.step));
    } else {
        std::snprintf(step, sizeof(step), "step=n/a");
    }
    std::snprintf(out, size, "stick %s%s%s: %s %s sectors=%d/%d %s %s", x_name, y_name[0] != '\0' ? "/" : "", y_name,
                  rest, round, static_cast<int>(f.outline.sectors_reached), outline_sectors, deadzone, step);
}

void format_value_line(char* out, size_t size, const char* name, const value_figures& f) {
    if (!f.seen) {
        std::snprintf(out, size, "value %s: min=n/a max=n/a rest=%d low_end=no high_end=no", name,
                      static_cast<int>(f.rest));
        return;
    }
    std::snprintf(out, size, "value %s: min=%d max=%d rest=%d low_end=%s high_end=%s", name, static_cast<int>(f.min),
                  static_cast<int>(f.max), static_cast<int>(f.rest), yes_no(f.low_end), yes_no(f.high_end));
}

size_t format_analysis_report(char* out, size_t size, const analysis_report& r) {
    if (size == 0) return 0;
    out[0] = '\0';
    size_t used = 0;
    char line[512];
    std::snprintf(line, sizeof(line), "device: %s", r.device_line ? r.device_line : "");
    append_line(out, size, &used, line);
    if (r.layout_lines != nullptr) append_line(out, size, &used, r.layout_lines);
    format_timing_line(line, sizeof(line), "all", r.all_reports);
    append_line(out, size, &used, line);
    format_timing_line(line, sizeof(line), "changed", r.changed_reports);
    append_line(out, size, &used, line);
    const analysis_state& a = *r.analysis;
    for (int k = 0; k < a.stick_count; ++k) {
        format_stick_line(line, sizeof(line), a.stick_names[k][0], a.stick_names[k][1], figure_stick(a.sticks[k]));
        append_line(out, size, &used, line);
    }
    for (int k = 0; k < a.value_count; ++k) {
        format_value_line(line, sizeof(line), a.value_names[k], figure_value(a.values[k]));
        append_line(out, size, &used, line);
    }
    std::snprintf(line, sizeof(line), "press: %s", r.press_line ? r.press_line : "none");
    append_line(out, size, &used, line);
    return used;
}

file_replace_result save_analysis_report(const char* text, size_t length) {
    return replace_file_whole(report_temp_file, analysis_report_file, text, length);
}
