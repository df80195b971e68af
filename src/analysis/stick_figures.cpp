#include "analysis/stick_figures.h"

#include <cmath>
#include <cstring>

namespace {

int64_t ms_to_counts(uint32_t ms, int64_t frequency) { return static_cast<int64_t>(ms) * frequency / 1000; }

int32_t step_between(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - b;
    const int64_t m = d < 0 ? -d : d;
    return m > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m);
}

void note_step(stick_track* s, int32_t step) {
    if (step > 0 && (s->min_step == 0 || step < s->min_step)) s->min_step = step;
}

void add_rest_sample(stick_track* s) {
    rest_sums& r = s->rest;
    ++r.samples;
    r.x += s->x;
    r.y += s->y;
    r.xx += static_cast<double>(s->x) * s->x;
    r.yy += static_cast<double>(s->y) * s->y;
    const float d = std::hypot(s->x, s->y);
    if (d > r.farthest) r.farthest = d;
    s->rest_counted = 1;
}

void add_trail_point(stick_track* s, int64_t stamp) {
    if (s->trail_written > 0) {
        const trail_point& last = s->trail[(s->trail_written - 1) % trail_size];
        if (std::hypot(s->x - last.x, s->y - last.y) < trail_step) return;
    }
    s->trail[s->trail_written % trail_size] = trail_point{s->x, s->y, stamp};
    ++s->trail_written;
}

}  // namespace

void reset_stick(stick_track* stick) {
    const int32_t x_row = stick->x_row;
    const int32_t y_row = stick->y_row;
    const uint8_t y_up = stick->y_up;
    std::memset(stick, 0, sizeof(*stick));
    stick->x_row = x_row;
    stick->y_row = y_row;
    stick->y_up = y_up;
}

bool observe_stick(stick_track* s, float x, float y, int32_t raw_x, int32_t raw_y, int64_t stamp, int64_t frequency) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (s->have_position) {
        if (raw_x == s->raw_x && raw_y == s->raw_y && x == s->x && y == s->y) {
            // A pad that repeats its reports gives the same position again and again: each is
            // time at rest and counts; a pad that only reports changes gives it once, and the
            // frames' looks count it when it has settled.
            s->rest_counted = 0;
            return settle_stick(s, stamp, frequency);
        }
        note_step(s, step_between(raw_x, s->raw_x));
        note_step(s, step_between(raw_y, s->raw_y));
        outline_add_move(&s->outline, s->x, s->y, x, y);
    } else {
        outline_add_point(&s->outline, x, y);
    }
    s->have_position = 1;
    s->x = x;
    s->y = y;
    s->raw_x = raw_x;
    s->raw_y = raw_y;
    add_trail_point(s, stamp);

    if (std::hypot(x, y) > rest_zone) {
        s->in_rest_zone = 0;
    } else {
        if (!s->in_rest_zone) {
            s->in_rest_zone = 1;
            s->rest_zone_since = stamp;
        }
        s->rest_counted = 0;
        settle_stick(s, stamp, frequency);
    }
    return true;
}

bool settle_stick(stick_track* s, int64_t now, int64_t frequency) {
    if (!s->have_position || !s->in_rest_zone || s->rest_counted) return false;
    if (now - s->rest_zone_since < ms_to_counts(rest_settle_ms, frequency)) return false;
    add_rest_sample(s);
    return true;
}

stick_figures figure_stick(const stick_track& s) {
    stick_figures f = {};
    f.outline = figure_outline(s.outline);
    f.step = s.min_step;
    const rest_sums& r = s.rest;
    // Values that never changed say nothing of a rest: an XInput pad reads 0 before its stick
    // was ever touched, and a device may report a placeholder until its first move. The
    // samples are kept all the same, and count once the stick has moved.
    if (r.samples == 0 || s.min_step == 0) return f;
    f.rest_known = 1;
    const double n = r.samples;
    const double mx = r.x / n;
    const double my = r.y / n;
    double spread = r.xx / n - mx * mx + r.yy / n - my * my;
    if (spread < 0.0) spread = 0.0;  // rounding of equal samples
    f.rest_x_percent = mx * 100.0;
    f.rest_y_percent = my * 100.0;
    f.wander_percent = std::sqrt(spread) * 100.0;
    f.deadzone_percent = (static_cast<double>(r.farthest) + deadzone_margin) * 100.0;
    return f;
}
