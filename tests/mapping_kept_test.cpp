// Mappings kept per controller: a switch away and back brings the table, its switch and the
// swaps back, to the same rows only; other controllers start empty; a full store lets go of the
// controller used least recently.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "mapping/kept_mappings.h"
#include "mapping/mapping_table.h"

namespace {

// Three button rows BTN1..BTN3 as discovery builds them.
void fresh_rows(input_entry* rows, int count) {
    std::memset(rows, 0, sizeof(input_entry) * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows[i].kind = input_kind::button;
        rows[i].code = i + 1;
        rows[i].direction = -1;
        std::snprintf(rows[i].name, sizeof(rows[i].name), "BTN%d", i + 1);
    }
}

mapping_state table_with(int rows_in_table, bool enabled) {
    mapping_state m;
    init_mapping(&m);
    for (int i = 0; i < rows_in_table; ++i) {
        m.mappings[i].source = 0;
        m.mappings[i].target = i + 1;
        m.mappings[i].type = mapping_type::duplicate;
    }
    m.mapping_count = rows_in_table;
    m.mappings_enabled = enabled ? 1 : 0;
    return m;
}

TEST(KeptMappings, AControllerGetsItsOwnTableAndSwapsBack) {
    auto store = std::make_unique<kept_mappings>();
    std::memset(store.get(), 0, sizeof(kept_mappings));
    const controller_id pad = hid_controller_id("\\\\?\\HID#VID_054C&PID_09CC#1");
    const controller_id wheel = hid_controller_id("\\\\?\\HID#VID_046D&PID_C24F#2");
    input_entry rows[3];
    fresh_rows(rows, 3);
    std::swap(rows[0].code, rows[2].code);
    keep_mappings(store.get(), pad, table_with(2, true), rows, 3);

    mapping_state m = table_with(5, true);
    m.selecting = 1;
    input_entry now[3];
    fresh_rows(now, 3);
    EXPECT_FALSE(restore_mappings(*store, wheel, &m, now, 3));
    EXPECT_EQ(m.mapping_count, 0);
    EXPECT_EQ(m.mappings_enabled, 0);
    EXPECT_EQ(m.selecting, 0);
    EXPECT_EQ(now[0].code, 1);

    m.selecting = 1;
    EXPECT_TRUE(restore_mappings(*store, pad, &m, now, 3));
    EXPECT_EQ(m.mapping_count, 2);
    EXPECT_EQ(m.mappings_enabled, 1);
    EXPECT_EQ(m.mappings[1].target, 2);
    EXPECT_EQ(m.selecting, 0);
    EXPECT_EQ(m.selected_source, -1);
    EXPECT_EQ(now[0].code, 3);
    EXPECT_EQ(now[2].code, 1);

    // The same path with other rows (a firmware that changed its report): the table comes
    // back, the swap does not, since it named rows that are not there.
    input_entry other[2];
    fresh_rows(other, 2);
    EXPECT_TRUE(restore_mappings(*store, pad, &m, other, 2));
    EXPECT_EQ(m.mapping_count, 2);
    EXPECT_EQ(other[0].code, 1);

    // Kept again, the new table replaces the old one.
    keep_mappings(store.get(), pad, table_with(1, false), now, 3);
    EXPECT_TRUE(restore_mappings(*store, pad, &m, now, 3));
    EXPECT_EQ(m.mapping_count, 1);
    EXPECT_EQ(m.mappings_enabled, 0);
    EXPECT_EQ(store->count, 1);
}

TEST(KeptMappings, AFullStoreLetsGoOfTheLeastRecentlyKept) {
    auto store = std::make_unique<kept_mappings>();
    std::memset(store.get(), 0, sizeof(kept_mappings));
    input_entry rows[3];
    fresh_rows(rows, 3);
    for (int i = 0; i < max_controllers; ++i) {
        char path[32];
        std::snprintf(path, sizeof(path), "pad%d", i);
        keep_mappings(store.get(), hid_controller_id(path), table_with(1, true), rows, 3);
    }
    // pad0 is kept again, so pad1 is now the oldest.
    keep_mappings(store.get(), hid_controller_id("pad0"), table_with(2, true), rows, 3);
    keep_mappings(store.get(), xinput_controller_id(3), table_with(3, true), rows, 3);
    mapping_state m;
    EXPECT_FALSE(restore_mappings(*store, hid_controller_id("pad1"), &m, rows, 3));
    EXPECT_TRUE(restore_mappings(*store, hid_controller_id("pad0"), &m, rows, 3));
    EXPECT_EQ(m.mapping_count, 2);
    EXPECT_TRUE(restore_mappings(*store, xinput_controller_id(3), &m, rows, 3));
    EXPECT_EQ(m.mapping_count, 3);
    // A device whose path did not fit cannot be found again: nothing is kept for it.
    keep_mappings(store.get(), hid_controller_id(""), table_with(1, true), rows, 3);
    EXPECT_FALSE(restore_mappings(*store, hid_controller_id(""), &m, rows, 3));
}

// Whichever slot holds the set used least recently is the one let go, the last slot too; a
// controller that is nobody takes no slot, so it lets go of nothing.
TEST(KeptMappings, TheEvictedSetIsTheOldestWhereverItSits) {
    input_entry rows[3];
    fresh_rows(rows, 3);
    const auto pad = [](int i) {
        char path[32];
        std::snprintf(path, sizeof(path), "pad%d", i);
        return hid_controller_id(path);
    };
    controller_id nobody;
    std::memset(&nobody, 0, sizeof(nobody));
    for (int oldest : {0, max_controllers / 2, max_controllers - 1}) {
        SCOPED_TRACE(oldest);
        auto store = std::make_unique<kept_mappings>();
        std::memset(store.get(), 0, sizeof(kept_mappings));
        for (int i = 0; i < max_controllers; ++i) keep_mappings(store.get(), pad(i), table_with(1, true), rows, 3);
        for (int i = 0; i < max_controllers; ++i) {
            if (i != oldest) keep_mappings(store.get(), pad(i), table_with(2, true), rows, 3);
        }
        keep_mappings(store.get(), hid_controller_id(""), table_with(1, true), rows, 3);
        keep_mappings(store.get(), nobody, table_with(1, true), rows, 3);
        mapping_state m;
        for (int i = 0; i < max_controllers; ++i) {
            EXPECT_TRUE(restore_mappings(*store, pad(i), &m, rows, 3)) << "pad" << i << " let go for nobody";
        }
        keep_mappings(store.get(), hid_controller_id("newcomer"), table_with(3, true), rows, 3);
        EXPECT_TRUE(restore_mappings(*store, hid_controller_id("newcomer"), &m, rows, 3));
        EXPECT_EQ(m.mapping_count, 3);
        for (int i = 0; i < max_controllers; ++i) {
            EXPECT_EQ(restore_mappings(*store, pad(i), &m, rows, 3), i != oldest) << "pad" << i;
        }
    }
}

}  // namespace
