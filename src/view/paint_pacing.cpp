#include "view/paint_pacing.h"

void pacer_mark(paint_pacer* pacer) { pacer->dirty = 1; }

bool pacer_may_paint_now(const paint_pacer* pacer, uint64_t now_us) {
    if (!pacer->dirty) {
        return false;
    }
    // The counter never runs backwards; a caller's stale reading is treated as "not yet".
    return !pacer->painted || (now_us >= pacer->slot_us && now_us - pacer->slot_us >= frame_min_gap_us);
}

void pacer_painted(paint_pacer* pacer, uint64_t now_us) {
    // A frame on time takes the next place of the schedule; one that came late (after a quiet
    // spell, or held back by a busy queue) starts the schedule again from itself, so the frames
    // after it are never bunched up to catch up. The place is never further ahead than the rule
    // lets a frame come early, so frames the window system asks for (a window uncovered twice
    // in a row) hold the next paced one back by no more than that.
    uint64_t slot = now_us;
    if (pacer->painted && pacer->slot_us + frame_period_us > now_us) {
        slot = pacer->slot_us + frame_period_us;
        const uint64_t furthest = now_us + (frame_period_us - frame_min_gap_us);
        if (slot > furthest) slot = furthest;
    }
    pacer->dirty = 0;
    pacer->painted = 1;
    pacer->slot_us = slot;
}
