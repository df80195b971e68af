#include "mapping/mapping_table.h"

#include "input/hid_rules.h"

#include <cstdio>
#include <cstring>

void init_mapping(mapping_state* mapping) {
    std::memset(mapping, 0, sizeof(*mapping));
    mapping->selected_source = -1;
    mapping->selected_target = -1;
}

bool map_rows(const mapping_state& m, input_entry* rows, int count) {
    if (!m.mappings_enabled) {
        return false;
    }
    // Targets are written to a scratch copy and every source is read from the rows as sampling
    // left them, so one application moves a value exactly one step along a chain.
    int32_t slots[max_inputs] = {};
    for (int i = 0; i < count; ++i) {
        slots[i] = rows[i].state;
    }
    for (int r = 0; r < m.mapping_count && r < max_mappings; ++r) {
        const mapping_entry& row = m.mappings[r];
        if (row.source < 0 || row.source >= count || row.target < 0 || row.target >= count) {
            continue;
        }
        const int32_t v = rows[row.source].state;
        const bool invert = (row.flags & mapping_flag_invert) != 0;
        switch (row.type) {
        case mapping_type::duplicate:
            slots[row.target] = invert ? (v == 0 ? 1 : 0) : v;
            break;
        case mapping_type::swap:
            // States are 0, 1 or an earlier negation's -1, so this cannot overflow.
            slots[row.target] = invert ? -v : v;
            break;
        default:
            break;
        }
    }
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        changed = changed || (rows[i].state != 0) != (slots[i] != 0);
        rows[i].state = slots[i];
    }
    return changed;
}

void add_duplicate_mapping(mapping_state* m, const input_entry* rows, int32_t source, int32_t target) {
    if (m->mapping_count >= max_mappings) {
        return;
    }
    mapping_entry& row = m->mappings[m->mapping_count];
    row.source = source;
    row.target = target;
    row.type = mapping_type::duplicate;
    row.flags = 0;
    // snprintf cuts a label that would not fit and always terminates it.
    if (std::snprintf(row.name, sizeof(row.name), "%s -> %s", rows[source].name, rows[target].name) < 0) {
        row.name[0] = '\0';
    }
    m->mappings_enabled = 1;
    ++m->mapping_count;
}

void swap_row_codes(input_entry* rows, int32_t a, int32_t b, bool with_capability) {
    exchange_row_reading(&rows[a], &rows[b], with_capability);
}

bool carry_swapped_codes(const input_entry* was, int was_count, input_entry* rows, int count) {
    if (count != was_count) return false;
    for (int i = 0; i < count; ++i) {
        if (rows[i].kind != was[i].kind || std::strcmp(rows[i].name, was[i].name) != 0) return false;
    }
    // A swap moves each code with the capability it is read through; the rest is learned anew.
    for (int i = 0; i < count; ++i) copy_row_capability(&rows[i], was[i]);
    return true;
}

namespace {

void drop_swap(mapping_state* m, int k) {
    for (int i = k; i + 1 < m->swap_count; ++i) m->swaps[i] = m->swaps[i + 1];
    --m->swap_count;
}

}  // namespace

void note_swap(mapping_state* m, const input_entry* rows, int32_t a, int32_t b) {
    for (int k = 0; k < m->swap_count; ++k) {
        const mapping_swap& s = m->swaps[k];
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) {
            drop_swap(m, k);
            return;
        }
    }
    // A full list still swaps; the swap is only not listed.
    if (m->swap_count >= max_mappings) return;
    mapping_swap& s = m->swaps[m->swap_count++];
    s.a = a;
    s.b = b;
    if (std::snprintf(s.name, sizeof(s.name), "%s <-> %s", rows[a].name, rows[b].name) < 0) s.name[0] = '\0';
}

void forget_swaps(mapping_state* m) { m->swap_count = 0; }

int mapping_lines(const mapping_state& m, char (*lines)[mapping_line_size], int max) {
    int n = 0;
    for (int r = 0; r < m.mapping_count && r < max_mappings && n < max; ++r, ++n) {
        const mapping_entry& e = m.mappings[r];
        const char* kind = (e.flags & mapping_flag_invert) != 0 ? "duplicate, inverted" : "duplicate";
        std::snprintf(lines[n], mapping_line_size, "%s (%s)", e.name, kind);
    }
    for (int k = 0; k < m.swap_count && k < max_mappings && n < max; ++k, ++n) {
        std::snprintf(lines[n], mapping_line_size, "%s (swap)", m.swaps[k].name);
    }
    return n;
}

bool remove_mapping(mapping_state* m, input_entry* rows, int row_count, int index, bool with_capability) {
    if (index < 0) return false;
    const int duplicates = m->mapping_count < max_mappings ? m->mapping_count : max_mappings;
    if (index < duplicates) {
        for (int r = index; r + 1 < duplicates; ++r) m->mappings[r] = m->mappings[r + 1];
        m->mapping_count = duplicates - 1;
        return true;
    }
    const int k = index - duplicates;
    if (k >= m->swap_count) return false;
    const mapping_swap s = m->swaps[k];
    drop_swap(m, k);
    // Rows that are gone since (another, smaller controller) have nothing to put back.
    if (s.a < row_count && s.b < row_count) swap_row_codes(rows, s.a, s.b, with_capability);
    return true;
}
