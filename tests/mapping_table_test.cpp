// The mapping table: duplicate and swap-type rows applied to the input states, and the swap.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/sampling.h"

namespace {

struct row {
    int32_t source;
    int32_t target;
    int32_t type;
    uint32_t flags;
};

// A table of `count` button rows named like a HID pad's, states as given, with these mappings.
monitor_state make_state(const std::vector<int32_t>& states, const std::vector<row>& rows, bool enabled = true) {
    monitor_state s = {};
    s.input_count = static_cast<int32_t>(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        s.inputs[i].kind = input_kind::button;
        s.inputs[i].code = static_cast<int32_t>(i + 1);
        s.inputs[i].state = states[i];
        s.inputs[i].direction = -1;
        std::snprintf(s.inputs[i].name, sizeof(s.inputs[i].name), "BTN%d", static_cast<int>(i + 1));
    }
    init_mapping(&s.mapping);
    for (const row& r : rows) {
        mapping_entry& e = s.mapping.mappings[s.mapping.mapping_count++];
        e.source = r.source;
        e.target = r.target;
        e.type = static_cast<mapping_type>(r.type);
        e.flags = r.flags;
    }
    s.mapping.mappings_enabled = enabled ? 1 : 0;
    return s;
}

std::vector<int32_t> states_of(const monitor_state& s) {
    std::vector<int32_t> out;
    for (int i = 0; i < s.input_count; ++i) {
        out.push_back(s.inputs[i].state);
    }
    return out;
}

TEST(InitMapping, EmptiesTheTableAndClearsTheSelection) {
    mapping_state m;
    std::memset(&m, 0x5A, sizeof(m));
    init_mapping(&m);
    EXPECT_EQ(m.mapping_count, 0);
    EXPECT_EQ(m.mappings_enabled, 0);
    EXPECT_EQ(m.selecting, 0);
    EXPECT_EQ(static_cast<int>(m.pending_operation), 0);
    EXPECT_EQ(m.selected_source, -1);
    EXPECT_EQ(m.selected_target, -1);
    const mapping_entry zero = {};
    for (const mapping_entry& e : m.mappings) {
        ASSERT_EQ(std::memcmp(&e, &zero, sizeof(e)), 0);
    }
}

struct apply_case {
    const char* what;
    std::vector<int32_t> before;
    std::vector<row> rows;
    bool enabled;
    int applications;
    std::vector<int32_t> after;
};

constexpr int32_t dup = 1;
constexpr int32_t swp = 2;
constexpr uint32_t inv = mapping_flag_invert;

TEST(ApplyMappings, FollowsTheTableRules) {
    const std::vector<int32_t> eight_idle = {0, 0, 0, 0, 0, 0, 0, 0};
    const apply_case cases[] = {
        {"disabled table leaves every state", {1, 0, 1, 0, 0, 0, 0, 0}, {{0, 1, dup, 0}, {2, 3, dup, inv}}, false, 1,
         {1, 0, 1, 0, 0, 0, 0, 0}},
        {"one duplicate copies an active source", {0, 0, 0, 1, 0, 0, 0, 0}, {{3, 5, dup, 0}}, true, 1,
         {0, 0, 0, 1, 0, 1, 0, 0}},
        {"the target's own reading is replaced", {0, 0, 0, 0, 0, 1, 0, 0}, {{3, 5, dup, 0}}, true, 1, eight_idle},
        {"the later row on one target wins", {0, 0, 0, 1, 0, 0, 0, 0}, {{3, 5, dup, 0}, {4, 5, dup, 0}}, true, 1,
         {0, 0, 0, 1, 0, 0, 0, 0}},
        {"a chain moves one step per application", {0, 0, 0, 1, 0, 0, 0, 0}, {{3, 5, dup, 0}, {5, 7, dup, 0}}, true,
         1, {0, 0, 0, 1, 0, 1, 0, 0}},
        {"a second application moves it one more", {0, 0, 0, 1, 0, 0, 0, 0}, {{3, 5, dup, 0}, {5, 7, dup, 0}}, true,
         2, {0, 0, 0, 1, 0, 1, 0, 1}},
        {"two rows exchange two states", {0, 0, 0, 1, 0, 0, 0, 0}, {{3, 5, dup, 0}, {5, 3, dup, 0}}, true, 1,
         {0, 0, 0, 0, 0, 1, 0, 0}},
        {"inverted duplicate of an idle source", eight_idle, {{3, 5, dup, inv}}, true, 1, {0, 0, 0, 0, 0, 1, 0, 0}},
        {"inverted duplicate of an active source", {0, 0, 0, 1, 0, 1, 0, 0}, {{3, 5, dup, inv}}, true, 1,
         {0, 0, 0, 1, 0, 0, 0, 0}},
        {"swap type copies", {0, 1, 0, 0, 0, 0, 0, 0}, {{1, 2, swp, 0}}, true, 1, {0, 1, 1, 0, 0, 0, 0, 0}},
        {"inverted swap type negates", {0, 1, 0, 0, 0, 0, 0, 0}, {{1, 2, swp, inv}}, true, 1,
         {0, 1, -1, 0, 0, 0, 0, 0}},
        {"inverted swap type of an idle source", {0, 0, 1, 0, 0, 0, 0, 0}, {{1, 2, swp, inv}}, true, 1, eight_idle},
        {"only bit 0 of the flags counts", eight_idle, {{3, 5, dup, 0xFFFFFFFEu}}, true, 1, eight_idle},
        {"rows out of range or of another type are passed over", {1, 1, 0, 0, 0, 0, 0, 0},
         {{0, 8, dup, 0}, {8, 2, dup, 0}, {-1, 2, dup, 0}, {0, -1, dup, 0}, {0, 3, 3, 0}, {0, 4, 0, 0}}, true, 1,
         {1, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const apply_case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor_state s = make_state(c.before, c.rows, c.enabled);
        for (int i = 0; i < c.applications; ++i) {
            apply_mappings(&s);
        }
        EXPECT_EQ(states_of(s), c.after);
    }
}

// The state line is what the tiles show: the rows after the mappings, never the rows as
// sampling left them, and no character past the rows in use.
TEST(ApplyMappings, TheStateLineShowsTheMappedRows) {
    const struct {
        bool enabled;
        const char* line;
    } cases[] = {{true, "1101"}, {false, "1001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        monitor_state s = make_state({1, 0, 0, -1}, {{0, 1, dup, 0}}, c.enabled);
        std::strcpy(s.input_state_text, "0000000");
        apply_mappings(&s);
        EXPECT_STREQ(s.input_state_text, c.line);
    }
}

TEST(AppendDuplicateMapping, AppendsANamedRowAndEnablesTheMappings) {
    monitor_state s = make_state({0, 0, 0}, {}, false);
    append_duplicate_mapping(&s, 2, 0);
    ASSERT_EQ(s.mapping.mapping_count, 1);
    const mapping_entry& e = s.mapping.mappings[0];
    EXPECT_EQ(e.source, 2);
    EXPECT_EQ(e.target, 0);
    EXPECT_EQ(e.type, mapping_type::duplicate);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_STREQ(e.name, "BTN3 -> BTN1");
    EXPECT_EQ(s.mapping.mappings_enabled, 1);
}

TEST(AppendDuplicateMapping, CutsALongLabelToItsField) {
    monitor_state s = make_state({0, 0}, {}, false);
    std::strcpy(s.inputs[0].name, "Right Trigger");
    std::strcpy(s.inputs[1].name, "Left Trigger");
    append_duplicate_mapping(&s, 0, 1);
    EXPECT_STREQ(s.mapping.mappings[0].name, "Right Trigger -> Left Trigger");

    std::memset(s.inputs[0].name, 'x', input_name_size - 1);
    s.inputs[0].name[input_name_size - 1] = '\0';
    append_duplicate_mapping(&s, 0, 1);
    const std::string label = s.mapping.mappings[1].name;
    EXPECT_EQ(label.size(), static_cast<size_t>(input_name_size - 1));
    EXPECT_EQ(label, std::string(input_name_size - 1, 'x'));
}

TEST(AppendDuplicateMapping, AFullTableTakesNothingMore) {
    monitor_state s = make_state({0, 0}, {}, false);
    for (int i = 0; i < max_mappings; ++i) {
        append_duplicate_mapping(&s, 0, 1);
    }
    ASSERT_EQ(s.mapping.mapping_count, max_mappings);
    s.mapping.mappings_enabled = 0;
    append_duplicate_mapping(&s, 1, 0);
    EXPECT_EQ(s.mapping.mapping_count, max_mappings);
    EXPECT_EQ(s.mapping.mappings_enabled, 0);
    EXPECT_EQ(s.mapping.mappings[max_mappings - 1].source, 0);
}

TEST(SwapInputCodes, ExchangesTheCodesWithTheirCapabilitiesAndASecondSwapRestoresThem) {
    monitor_state s = make_state({1, 0}, {});
    s.inputs[1].kind = input_kind::value;
    s.inputs[1].code = 0x30;
    s.inputs[1].usage_page = 0x01;
    s.inputs[1].logical_max = -1;
    s.inputs[1].bit_size = 16;
    s.inputs[1].rest = 0.5f;
    s.inputs[1].rest_known = 1;
    s.inputs[1].data_index = 7;
    s.inputs[1].report_id = 2;
    rest_observe(&s.inputs[1].spring, rest_centred, 0.5f, 100);
    swap_input_codes(&s, 0, 1);
    EXPECT_EQ(s.inputs[0].code, 0x30);
    EXPECT_EQ(s.inputs[0].data_index, 7);
    EXPECT_EQ(s.inputs[0].report_id, 2);
    EXPECT_EQ(s.inputs[0].spring.known, 1);
    EXPECT_EQ(s.inputs[1].spring.known, 0);
    EXPECT_EQ(s.inputs[1].code, 1);
    EXPECT_EQ(s.inputs[0].usage_page, 0x01);
    EXPECT_EQ(s.inputs[0].logical_max, -1);
    EXPECT_EQ(s.inputs[0].bit_size, 16);
    EXPECT_EQ(s.inputs[0].rest, 0.5f);
    EXPECT_EQ(s.inputs[0].rest_known, 1);
    EXPECT_EQ(s.inputs[1].usage_page, 0);
    EXPECT_EQ(s.inputs[1].bit_size, 0);
    EXPECT_EQ(s.inputs[1].rest_known, 0);
    EXPECT_EQ(s.inputs[0].kind, input_kind::button);
    EXPECT_EQ(s.inputs[1].kind, input_kind::value);
    EXPECT_EQ(s.inputs[0].state, 1);
    EXPECT_STREQ(s.inputs[0].name, "BTN1");
    swap_input_codes(&s, 0, 1);
    EXPECT_EQ(s.inputs[0].code, 1);
    EXPECT_EQ(s.inputs[1].code, 0x30);
}

// XInput rows are read by position and rest where XInput's ranges say: a swap there exchanges
// the codes and nothing a user sees, so each row keeps its rest.
TEST(SwapInputCodes, OnAnXInputPadTheRestsStayWithTheirRows) {
    monitor_state s = make_state({0, 0, 0}, {});
    s.input_source = input_source::xinput;
    s.inputs[1].kind = input_kind::value;
    s.inputs[1].rest = 0.0f;  // a trigger
    s.inputs[1].rest_known = 1;
    s.inputs[2].kind = input_kind::value;
    s.inputs[2].rest = 0.5f;  // a stick
    s.inputs[2].rest_known = 1;
    swap_input_codes(&s, 1, 2);
    EXPECT_EQ(s.inputs[1].code, 3);
    EXPECT_EQ(s.inputs[2].code, 2);
    EXPECT_EQ(s.inputs[1].rest, 0.0f);
    EXPECT_EQ(s.inputs[2].rest, 0.5f);
}

}  // namespace
