// Where a value rests, learned from where it comes back to and stops. A stick, a wheel, a
// trigger or a pedal is sprung: let go, it returns to one place, the centre of its travel or an
// end of it, and however long a person holds it elsewhere that place stays its rest. A
// throttle, a slider or a dial stays where it is left, so it rests where it was found at
// start-up. What the usage says of the spring comes first; where the value is found at start-up
// (the device's answer, or its first report) and where it later comes to a stop say the rest.
// Nothing runs with time alone: a stop is seen at the report after it.
#pragma once

#include <cstdint>

enum rest_kind : uint8_t {
    rest_either = 0,   // sprung, to the centre or to an end: the usage does not say
    rest_centred = 1,  // a stick or a wheel
    rest_end = 2,      // a trigger or a pedal, at one end or the other
    rest_fixed = 3,    // no spring: where it was found
};

// How far from its rest a value must move to count: about the XInput stick dead zone
// (7849 / 32767 of half travel) and trigger threshold (30 / 255), so both paths agree. It is
// also how near a place a value must sit to be at it, so a value at its rest is never lit.
constexpr float rest_band = 0.12f;
// A value has stopped once it stays this close to one position...
constexpr float rest_still_band = 0.02f;
// ... for this long: a spring brings a value back within milliseconds, while a value swept
// through the centre on its way to an end passes it faster than this.
constexpr uint32_t rest_stop_ms = 250;

struct rest_return {
    uint8_t kind;          // rest_kind: the usage's, narrowed by what was seen
    uint8_t known;         // a first position was seen
    uint8_t settled;       // the rest is known; until then the value is lit only away from every place it could rest
    uint8_t nominal;       // the rest is the centre of the range, not a position seen: the first stop there replaces it
    uint8_t first;         // the first position came with the last report: a partner may still say what it is
    uint8_t moved;         // the value has left where it was first seen
    float rest;            // 0..1, once known
    float anchor;          // where the value is, or last came to a stop
    uint32_t still_since;  // tick (ms) from which it has sat at the anchor
};

// What a usage says of its spring.
rest_kind rest_kind_of(uint16_t page, uint16_t usage);

// A new position (0..1) at tick `now`: the first one begins the rest by the row's kind.
// Returns whether the value is away from its rest (lit).
bool rest_observe(rest_return* r, uint8_t kind, float position, uint32_t now);
// Whether `position` is away from the rest as far as it is known.
bool rest_away(const rest_return& r, float position);
// The first position was at an end, but the other axis of its pair was found centred: a stick
// pushed, not a trigger at rest. Its rest becomes the centre.
void rest_take_centre(rest_return* r);
// The first position was at the top while the other trigger or pedal of its pair was found at
// the bottom: both rest at one end, so one of them is held, most likely this one. Its rest is
// where it stops once it has left the top.
void rest_take_held(rest_return* r);
// Where the tile marks the rest: the rest, or while it is not known the place nearest to the
// value that it could rest at.
float rest_shown(const rest_return& r, float position);
