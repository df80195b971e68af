#include "view/paint_pacing.h"

void pacer_mark(paint_pacer* pacer, uint32_t now) {
    if (pacer->dirty) {
        return;
    }
    pacer->dirty = 1;
    pacer->dirty_since = now;
}

bool pacer_overdue(const paint_pacer* pacer, uint32_t now) {
    return pacer->dirty && static_cast<uint32_t>(now - pacer->dirty_since) >= paint_deadline_ms;
}

void pacer_painted(paint_pacer* pacer) {
    pacer->dirty = 0;
    pacer->dirty_since = 0;
}
