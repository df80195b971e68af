#include "input/rest_return.h"

namespace {

// HID Usage Tables 1.3.
constexpr uint16_t page_generic_desktop = 0x01;
constexpr uint16_t page_simulation = 0x02;
constexpr uint16_t page_game_controls = 0x05;

constexpr float centre = 0.5f;

float distance(float a, float b) { return a > b ? a - b : b - a; }
bool near(float a, float b) { return distance(a, b) <= rest_band; }
bool near_end(float p) { return near(p, 0.0f) || near(p, 1.0f); }

// Whether a value of this kind could rest at `p`.
bool could_rest_at(uint8_t kind, float p) {
    switch (kind) {
    case rest_centred:
        return near(p, centre);
    case rest_end:
        return near_end(p);
    default:
        return near(p, centre) || near_end(p);
    }
}

void settle(rest_return* r, float at, uint8_t kind) {
    r->settled = 1;
    r->nominal = 0;
    r->kind = kind;
    r->rest = at;
}

void begin(rest_return* r, uint8_t kind, float p, uint32_t now) {
    r->known = 1;
    r->first = 1;
    r->anchor = p;
    r->still_since = now;
    r->kind = kind;
    switch (kind) {
    case rest_fixed:
        settle(r, p, kind);
        return;
    case rest_centred:
        if (near(p, centre)) {
            settle(r, p, kind);
        } else {
            // Pushed before it was ever seen at rest: the spring will bring it to the centre.
            settle(r, centre, kind);
            r->nominal = 1;
        }
        return;
    case rest_end:
        if (near_end(p)) settle(r, p, kind);
        return;
    default:
        if (near(p, centre)) {
            settle(r, p, rest_centred);
        } else if (near_end(p)) {
            settle(r, p, rest_end);
        }
        return;
    }
}

// The value sat at its anchor from still_since until now: a stop, if long enough.
void see_stop(rest_return* r, uint32_t now) {
    if (now - r->still_since < rest_stop_ms) return;
    const float at = r->anchor;
    if (!r->settled) {
        // Where it was found held is not where it comes back to.
        if (!r->moved || !could_rest_at(r->kind, at)) return;
        settle(r, at, near(at, centre) ? rest_centred : rest_end);
        return;
    }
    // The centre taken on trust gives way to where the stick really comes back to.
    if (r->nominal && near(at, centre)) settle(r, at, rest_centred);
}

}  // namespace

rest_kind rest_kind_of(uint16_t page, uint16_t usage) {
    if (page == page_generic_desktop) {
        if (usage == 0x30 || usage == 0x31) return rest_centred;  // X, Y
        if (usage >= 0x36 && usage <= 0x38) return rest_fixed;    // Slider, Dial, Wheel
        return rest_either;                                       // Z, Rx, Ry, Rz, Vx...
    }
    if (page == page_simulation) {
        if (usage == 0xB0 || usage == 0xB8 || usage == 0xBA || usage == 0xC8)
            return rest_centred;                              // Aileron, Elevator, Rudder, Steering
        if (usage == 0xBB) return rest_fixed;                 // Throttle
        if (usage >= 0xC4 && usage <= 0xC6) return rest_end;  // Accelerator, Brake, Clutch
        return rest_either;
    }
    if (page == page_game_controls) {
        if (usage >= 0x21 && usage <= 0x28) return rest_centred;  // turn, pitch, roll, move, lean
        if (usage == 0x29) return rest_fixed;                     // height of the point of view
    }
    return rest_either;
}

bool rest_away(const rest_return& r, float position) {
    if (!r.known) return false;
    if (r.settled) return !near(position, r.rest);
    return !could_rest_at(r.kind, position);
}

bool rest_observe(rest_return* r, uint8_t kind, float position, uint32_t now) {
    if (!r->known) {
        begin(r, kind, position, now);
        return rest_away(*r, position);
    }
    r->first = 0;
    see_stop(r, now);
    if (distance(position, r->anchor) > rest_still_band) {
        r->anchor = position;
        r->still_since = now;
        r->moved = 1;
    }
    return rest_away(*r, position);
}

void rest_take_centre(rest_return* r) {
    settle(r, centre, rest_centred);
    r->nominal = 1;
}

void rest_take_held(rest_return* r) {
    r->settled = 0;
    r->kind = rest_end;
}

float rest_shown(const rest_return& r, float position) {
    if (r.settled) return r.rest;
    if (could_rest_at(r.kind, position)) {
        if (near(position, centre) && r.kind != rest_end) return centre;
        return position < centre ? 0.0f : 1.0f;
    }
    return position;
}
