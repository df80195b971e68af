// The controller database's rows, the GUID a device is known by, the numbering of its inputs
// and the printed names that follow, on winsim with the real descriptors of tests/fixtures/hid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/controller.h"
#include "app/monitor_state.h"
#include "input/pad_db.h"
#include "input/pad_names.h"
#include "input/pad_numbering.h"
#include "support/hid_fixture.h"
#include "support/input_support.h"
#include "support/work_dir.h"
#include "view/device_text.h"
#include "winsim/control.h"

namespace {

// The line goes in as pointer and length, the form in which the readers of whole files hand over a
// slice of a larger text, so the tests need no terminator rule of their own.
bool parse(const std::string& line, pad_row* row) { return parse_pad_row(line.data(), line.size(), row); }

// Twenty-two field:input pairs follow the GUID and the name. b is a button and a an axis, each
// with its index; h0.4 is hat 0 with direction mask 4. The platform entry at the end is no binding
// and does not add to the count.
const char ds4_row[] =
    "030000004c050000c405000000000000,PS4 Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,touchpad:b13,x:b0,y:b3,platform:Windows,";

// ---- Rows ------------------------------------------------------------------------------------

TEST(PadRow, ARealRowReadsWhole) {
    pad_row row;
    ASSERT_TRUE(parse(ds4_row, &row));
    EXPECT_STREQ(row.guid, "030000004c050000c405000000000000");
    EXPECT_STREQ(row.name, "PS4 Controller");
    EXPECT_EQ(row.platform, pad_platform::windows);
    EXPECT_EQ(row.face, pad_face::none);
    ASSERT_EQ(row.binding_count, 22);
    EXPECT_EQ(row.bindings[0].field, pad_field::a);
    EXPECT_EQ(row.bindings[0].input.type, 'b');
    EXPECT_EQ(row.bindings[0].input.index, 1);
    // Bindings keep the order in which the row lists them: a, b, back, dpdown. Index 3 is
    // therefore dpdown:h0.4, a hat input whose mask is 4.
    EXPECT_EQ(row.bindings[3].field, pad_field::dpdown);
    EXPECT_EQ(row.bindings[3].input.type, 'h');
    EXPECT_EQ(row.bindings[3].input.hat_mask, 4);
}

TEST(PadRow, HalvesInversionFaceAndCrcAreUnderstood) {
    pad_row row;
    // A sign before the field name asks for half of the field, a sign before the input takes half
    // of the axis, and a trailing ~ turns the axis round. The face, crc, hint and sdk>= entries
    // are accepted without becoming bindings, which leaves four.
    ASSERT_TRUE(parse("0300000000000000000000000000abcd,Odd Pad,+leftx:h0.2,-lefty:h0.1,dpup:-a1,righttrigger:a4~,"
                      "face:sony,crc:1f2e,hint:!SDL_X:=1,sdk>=:34,",
                      &row));
    EXPECT_EQ(row.face, pad_face::sony);
    // A row that names no platform holds for any of them.
    EXPECT_EQ(row.platform, pad_platform::any);
    EXPECT_TRUE(row.has_crc);
    EXPECT_EQ(row.crc, 0x1f2e);
    ASSERT_EQ(row.binding_count, 4);
    // The half is kept as a sign: +leftx gives 1 and -lefty gives -1, both on the field. For
    // dpup:-a1 the sign lands on the input instead.
    EXPECT_EQ(row.bindings[0].field_half, 1);
    EXPECT_EQ(row.bindings[1].field_half, -1);
    EXPECT_EQ(row.bindings[2].input.half, -1);
    EXPECT_EQ(row.bindings[2].input.type, 'a');
    EXPECT_EQ(row.bindings[3].input.inverted, 1);
}

TEST(PadRow, MalformedRowsAreRefused) {
    const std::string good_guid = "030000004c050000c405000000000000";
    // Each line breaks one rule. The first GUID has 31 digits instead of 32. A hat mask has four
    // direction bits, so 0 selects nothing and 16 lies past the highest value, 15. Half a field or
    // half an input makes sense for an axis or a hat, so a sign beside a plain button is refused.
    const char* const bad[] = {
        "030000004c050000c40500000000000,Short GUID,a:b0,",
        "030000004c050000c40500000000000g,Not hex,a:b0,",
        "030000004c050000c405000000000000",
        "030000004c050000c405000000000000,,a:b0,",
        "030000004c050000c405000000000000,No colon,a,",
        "030000004c050000c405000000000000,Bad input,a:q1,",
        "030000004c050000c405000000000000,Button with a dot,a:b1.2,",
        "030000004c050000c405000000000000,Hat without a mask,dpup:h0,",
        "030000004c050000c405000000000000,Hat mask zero,dpup:h0.0,",
        "030000004c050000c405000000000000,Hat mask too wide,dpup:h0.16,",
        "030000004c050000c405000000000000,Index too large,a:b256,",
        "030000004c050000c405000000000000,Half a button field,+a:b0,",
        "030000004c050000c405000000000000,Half a button input,a:+b0,",
        "030000004c050000c405000000000000,Crc not hex,crc:zz,",
        "030000004c050000c405000000000000,Trailing junk,a:b0x,",
    };
    for (const char* line : bad) {
        pad_row row;
        EXPECT_FALSE(parse(line, &row)) << line;
        // A line that fails to parse must still count as an attempted row. That is what separates
        // a line reported as skipped from a blank or comment line, which is passed over in
        // silence.
        EXPECT_TRUE(pad_line_is_row(line, std::strlen(line))) << line;
    }
    std::string too_many = good_guid + ",Many";
    // The loop runs to pad_max_bindings inclusive and so writes one binding more than fits. The
    // remainder by 100 keeps each button index within range, so no single binding is at fault.
    for (int i = 0; i <= pad_max_bindings; ++i) too_many += ",a:b" + std::to_string(i % 100);
    pad_row row;
    EXPECT_FALSE(parse(too_many, &row));
    // The padding alone is as long as pad_max_line, so with the GUID and the binding in front the
    // line is past the limit although its content is well formed.
    std::string long_line = good_guid + ",Long,a:b0," + std::string(pad_max_line, ' ');
    EXPECT_FALSE(parse(long_line, &row));
    // The lone carriage return is what an empty line of a CRLF text leaves once it is split at the
    // newline.
    for (const char* not_a_row : {"", "   ", "# Windows", "  # comment", "\r"}) {
        EXPECT_FALSE(pad_line_is_row(not_a_row, std::strlen(not_a_row))) << not_a_row;
    }
}

TEST(PadRow, ALongNameIsCutAndControlCharactersReplaced) {
    pad_row row;
    ASSERT_TRUE(parse("030000004c050000c405000000000000," + std::string(100, 'N') + ",a:b0,", &row));
    // The name is cut to leave room for the terminator, and the row stays valid: a long name is no
    // reason to lose its bindings.
    EXPECT_EQ(std::strlen(row.name), static_cast<size_t>(pad_row_name_size - 1));
    // The tab and the escape character each become one question mark, so the name keeps its
    // length. In the literal, the comma ends the hexadecimal escape.
    ASSERT_TRUE(parse(std::string("030000004c050000c405000000000000,Tab\there\x1b,a:b0,"), &row));
    EXPECT_STREQ(row.name, "Tab?here?");
}

// ---- GUID, CRC, kinds, lookup ------------------------------------------------------------------

TEST(PadGuid, MatchesTheDatabasesWindowsRows) {
    // The IDs stand in the GUID low byte first: 0x054c becomes 4c05 at the ninth digit and 0x05c4
    // becomes c405 at the seventeenth. The same holds for 0xc216, which reads 16c2.
    struct ids {
        uint16_t vid, pid;
        const char* guid;
        const char* row_name;
    };
    const ids cases[] = {
        {0x054c, 0x05c4, "030000004c050000c405000000000000", "PS4 Controller"},
        {0x057e, 0x2009, "030000007e0500000920000000000000", "Nintendo Switch Pro Controller"},
        {0x046d, 0xc216, "030000006d04000016c2000000000000", "Logitech Dual Action"},
    };
    for (const ids& c : cases) {
        char guid[pad_guid_size];
        windows_pad_guid(c.vid, c.pid, guid);
        EXPECT_STREQ(guid, c.guid);
        pad_row row;
        // With no user rows the search covers the built-in database alone. The empty product name
        // does no harm here, as these rows carry no CRC for it to match.
        ASSERT_TRUE(find_pad_row(nullptr, guid, "", &row)) << c.guid;
        EXPECT_STREQ(row.name, c.row_name);
    }
    char guid[pad_guid_size];
    windows_pad_guid(0x1234, 0x5678, guid);
    pad_row row;
    EXPECT_FALSE(find_pad_row(nullptr, guid, "", &row));
    // A key that is not a GUID at all simply finds nothing.
    EXPECT_FALSE(find_pad_row(nullptr, "xinput", "", &row));
}

TEST(PadGuid, NameCrcAndKinds) {
    EXPECT_EQ(pad_name_crc("123456789"), 0xBB3D);  // CRC-16/ARC's check value
    EXPECT_EQ(pad_kind_of(0x054c, 0x05c4), pad_kind::ps4);
    EXPECT_EQ(pad_kind_of(0x054c, 0x0268), pad_kind::ps3);
    EXPECT_EQ(pad_kind_of(0x054c, 0x0ce6), pad_kind::ps5);
    EXPECT_EQ(pad_kind_of(0x057e, 0x2009), pad_kind::nintendo);
    EXPECT_EQ(pad_kind_of(0x057e, 0x2006), pad_kind::nintendo);
    // Two different answers for pads outside the named families: a listed controller is other,
    // while IDs that are not listed give unknown.
    EXPECT_EQ(pad_kind_of(0x045e, 0x028e), pad_kind::other);
    EXPECT_EQ(pad_kind_of(0x1234, 0x5678), pad_kind::unknown);
}

TEST(UserRows, AUserRowWinsAndCrcAndPlatformDecide) {
    // Value-initialised, so the first call starts with no text and zero totals. Later calls add to
    // the same object, and free_user_pad_rows ends its use.
    user_pad_rows user{};
    const std::string text =
        "# my pads\r\n"
        "030000004c050000c405000000000000,My DS4,a:b0,platform:Windows,\r\n"
        "not a row at all\n"
        "03000000341200007856000000000000,Crc Pad,a:b0,crc:bb3d,\n"
        "03000000341200007956000000000000,Linux Only,a:b0,platform:Linux,\n"
        "030000004c050000c405000000000000,Later DS4,a:b0,\n";
    int read = 0;
    int skipped = 0;
    add_user_pad_rows(&user, text.data(), text.size(), &read, &skipped);
    // Four rows parse: both for the DS4, the one with a CRC and the one for Linux. The platform is
    // weighed at lookup and not while reading, so the Linux row counts as read. The comment line
    // counts as neither read nor skipped.
    EXPECT_EQ(read, 4);
    EXPECT_EQ(skipped, 1);
    pad_row row;
    ASSERT_TRUE(find_pad_row(&user, "030000004c050000c405000000000000", "", &row));
    // Two user rows share this GUID and the later one answers, so a row appended to a file
    // overrides those above it.
    EXPECT_STREQ(row.name, "Later DS4");
    // The row's crc:bb3d is the CRC of the product name 123456789. The same GUID under a name one
    // character shorter gives another CRC and the row is passed over.
    EXPECT_TRUE(find_pad_row(&user, "03000000341200007856000000000000", "123456789", &row));
    EXPECT_FALSE(find_pad_row(&user, "03000000341200007856000000000000", "12345678", &row));
    EXPECT_FALSE(find_pad_row(&user, "03000000341200007956000000000000", "", &row));
    // Not the user's: the built-in row still answers.
    ASSERT_TRUE(find_pad_row(&user, "030000007e0500000920000000000000", "", &row));
    EXPECT_STREQ(row.name, "Nintendo Switch Pro Controller");

    // A zero byte marks the text as binary, and the whole of it is refused as one skipped item,
    // even though its first line would parse. sizeof is used because strlen would stop at that
    // zero byte and never show it to the reader.
    const char binary[] = "030000004c050000c405000000000000,Bin,a:b0,\n\0\x01\x02";
    add_user_pad_rows(&user, binary, sizeof(binary), &read, &skipped);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(skipped, 1);
    // The two out parameters describe a single call, while the members add up over calls: 4 + 0
    // rows read and 1 + 1 skipped.
    EXPECT_EQ(user.read, 4);
    EXPECT_EQ(user.skipped, 2);
    free_user_pad_rows(&user);
    // The pointer is cleared as well as freed, so a later free of the same object, as the
    // fixture's TearDown may do, finds nothing left.
    EXPECT_EQ(user.text, nullptr);
}

// ---- Printed names ---------------------------------------------------------------------------

TEST(PrintedNames, EachFacePrintsItsOwn) {
    struct named {
        pad_field field;
        pad_face face;
        pad_kind kind;
        const char* long_name;  // null: nothing printed
        const char* short_name;
    };
    // Fields are named by position and the face decides the print: field a is A, Cross or B
    // depending on the pad. The kind matters where one face changed its wording between
    // generations, as back does: Select for ps3, Share for ps4, Create for ps5.
    const named cases[] = {
        {pad_field::a, pad_face::xbox, pad_kind::other, "A", "A"},
        {pad_field::a, pad_face::sony, pad_kind::ps4, "Cross", "Cross"},
        {pad_field::a, pad_face::nintendo, pad_kind::nintendo, "B", "B"},
        {pad_field::b, pad_face::gamecube, pad_kind::other, "X", "X"},
        {pad_field::y, pad_face::sony, pad_kind::ps4, "Triangle", "Triangle"},
        {pad_field::back, pad_face::sony, pad_kind::ps4, "Share", "Share"},
        {pad_field::back, pad_face::sony, pad_kind::ps3, "Select", "Select"},
        {pad_field::back, pad_face::sony, pad_kind::ps5, "Create", "Create"},
        {pad_field::start, pad_face::sony, pad_kind::ps5, "Options", "Options"},
        {pad_field::guide, pad_face::nintendo, pad_kind::nintendo, "Home", "Home"},
        {pad_field::guide, pad_face::gamecube, pad_kind::other, nullptr, nullptr},
        {pad_field::rightshoulder, pad_face::gamecube, pad_kind::other, "Z", "Z"},
        {pad_field::lefttrigger, pad_face::nintendo, pad_kind::nintendo, "ZL", "ZL"},
        {pad_field::lefttrigger, pad_face::sony, pad_kind::ps4, "L2", "L2"},
        {pad_field::touchpad, pad_face::xbox, pad_kind::other, nullptr, nullptr},
        {pad_field::misc1, pad_face::nintendo, pad_kind::nintendo, "Capture", "Capture"},
        {pad_field::dpleft, pad_face::sony, pad_kind::ps4, "D-pad Left", "Left"},
        {pad_field::righty, pad_face::xbox, pad_kind::other, "Right Stick Y", "RY"},
        {pad_field::paddle3, pad_face::nintendo, pad_kind::nintendo, "P3", "P3"},
    };
    for (const named& c : cases) {
        const char* l = pad_printed_name(c.field, c.face, c.kind, false);
        const char* s = pad_printed_name(c.field, c.face, c.kind, true);
        // EXPECT_STREQ takes null for an expected value: two nulls are equal, and a null never
        // equals a string, not even an empty one. The rows that print nothing rely on this.
        EXPECT_STREQ(l, c.long_name) << static_cast<int>(c.field) << " " << pad_face_name(c.face);
        EXPECT_STREQ(s, c.short_name) << static_cast<int>(c.field) << " " << pad_face_name(c.face);
    }
}

TEST(PrintedNames, FaceFromFieldKindOrName) {
    // The sources are tried in a fixed order: the row's own face entry, then the controller's
    // kind, then a hint in the row's name, and xbox when none of them tells. The checks below
    // change one source at a time to show which one wins.
    pad_row row{};
    std::snprintf(row.name, sizeof(row.name), "8BitDo GameCube");
    EXPECT_EQ(pad_face_of(row, pad_kind::unknown), pad_face::gamecube);
    EXPECT_EQ(pad_face_of(row, pad_kind::ps4), pad_face::sony);
    row.face = pad_face::nintendo;
    EXPECT_EQ(pad_face_of(row, pad_kind::ps4), pad_face::nintendo);
    std::snprintf(row.name, sizeof(row.name), "Some Pad");
    row.face = pad_face::none;
    EXPECT_EQ(pad_face_of(row, pad_kind::unknown), pad_face::xbox);
    EXPECT_EQ(pad_face_of(row, pad_kind::nintendo), pad_face::nintendo);
}

// ---- Devices on winsim -------------------------------------------------------------------------

class PadNames : public ::testing::Test {
protected:
    // Several tests call TearDown and SetUp themselves to start over on a fresh state. The calls
    // must stay paired in that order: SetUp alone would lose the live state, and the framework's
    // own TearDown at the end expects one to exist.
    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
    }
    void TearDown() override {
        // The rows and the controller are released while the state that holds them still exists,
        // and the simulated Windows is reset last, after the controller has let go of its device.
        free_user_pad_rows(&state->pad_rows);
        release_controller(state);
        delete state;
        winsim::reset();
    }
    // User rows have to be loaded before this call, because discovery is where the layout is
    // looked up and the names are settled. The source is checked with EXPECT and not ASSERT, since
    // ASSERT cannot be used in a function that returns a value.
    HANDLE choose(const std::vector<unsigned char>& descriptor, uint16_t vid, uint16_t pid,
                  const wchar_t* product = L"Pad") {
        const std::vector<HANDLE> h =
            winsim::add_hid_device(descriptor, winsim::hid_interface_path(vid, pid).c_str(), vid, pid, product);
        discover_controller(state);
        EXPECT_EQ(state->input_source, input_source::hid);
        return h.empty() ? nullptr : h[0];
    }
    // "label=printed" for every row that has a printed name, in row order.
    std::string names() const {
        std::string out;
        for (int i = 0; i < state->input_count; ++i) {
            const char* n = pad_long_name(state->pad, i);
            // An input without a name yields an empty string here, never null, unlike
            // pad_printed_name, which returns null for nothing printed.
            if (n[0] == '\0') continue;
            out += (out.empty() ? "" : " ") + std::string(state->inputs[i].name) + "=" + n;
        }
        return out;
    }
    monitor_state* state = nullptr;
};

// ---- Numbering -------------------------------------------------------------------------------

// One value of 8 bits, its own main item, so the capabilities come in the order written.
void value_item(test_support::descriptor_builder& d, uint32_t page, uint32_t usage) {
    // Page, range, size and count are written out for every value because they carry over from one
    // HID item to the next. After the one-bit buttons, a value that left them out would be read as
    // a single bit.
    d.usage_page(page).usage(usage).logical(0, 255).report_size(8).report_count(1).input(test_support::input_variable);
}

TEST_F(PadNames, InputsAreNumberedAsTheWindowsRowsNumberThem) {
    test_support::descriptor_builder d;
    d.application(1, 5);
    // Vendor-page buttons first: they take no number.
    d.usage_page(0xFF00).usage_min(1).usage_max(2).logical(0, 1).report_size(1).report_count(2).input(2);
    d.usage_page(9).usage_min(1).usage_max(3).logical(0, 1).report_size(1).report_count(3).input(2);
    d.usage_page(0x0C).usage(0x223).logical(0, 1).report_size(1).report_count(1).input(2);
    // Two vendor bits, three buttons and one Consumer bit make six, so two more fill the byte and
    // the values start on a byte boundary.
    d.padding(2);
    value_item(d, 1, 0x36);    // Slider: the first slider slot
    value_item(d, 1, 0x32);    // Z
    value_item(d, 1, 0x30);    // X
    value_item(d, 1, 0x37);    // Dial: the second slider slot
    value_item(d, 2, 0xBB);    // Throttle: no slider slot left
    value_item(d, 1, 0x35);    // Rz
    value_item(d, 1, 0x40);    // Vx: no slot at all
    d.usage_page(1).usage(0x39).logical(0, 7).report_size(8).report_count(1).input(test_support::input_null_state);
    d.end_collection();
    choose(d.data(), 0x1234, 0x5678);
    pad_input numbers[max_inputs];
    number_pad_inputs(state->preparsed_data, state->hid_caps, state->inputs, state->input_count, numbers);
    std::string got;
    for (int i = 0; i < state->input_count; ++i) {
        const pad_input& n = numbers[i];
        // A type of zero marks an input that has no number, which the expected text shows as a
        // dash.
        std::string number = n.type == 0 ? "-" : std::string(1, n.type) + std::to_string(n.index);
        if (n.type == 'h') number += "." + std::to_string(n.hat_mask);
        got += (got.empty() ? "" : " ") + std::string(state->inputs[i].name) + "=" + number;
    }
    // Axis numbers follow a fixed order of usages, not the report, and count only the axes
    // present: X is a0, Z a1, Rz a2, then the two slider slots a3 and a4. The Consumer button
    // continues the button count as b3. The hat directions are the mask bits 1, 2, 4 and 8.
    EXPECT_EQ(got,
              "BTN1=b0 BTN2=b1 BTN3=b2 Home=b3 AXIS54=a3 AXIS50=a1 AXIS48=a0 AXIS55=a4 AXIS187=- AXIS53=a2 AXIS64=- "
              "UP=h0.1 RIGHT=h0.2 DOWN=h0.4 LEFT=h0.8");
    // Without a row the names count from one, so b3 prints as Button 4. A name does not depend on
    // a number: Throttle has a name but no number, while AXIS64 has neither and is missing from
    // the list.
    EXPECT_EQ(names(),
              "BTN1=Button 1 BTN2=Button 2 BTN3=Button 3 Home=Button 4 AXIS54=Slider AXIS50=Z Axis AXIS48=X Axis "
              "AXIS55=Dial AXIS187=Throttle AXIS53=Z Rotation UP=Hat 1 Up RIGHT=Hat 1 Right DOWN=Hat 1 Down "
              "LEFT=Hat 1 Left");
}

// One axis over two D-pad directions, a hat direction as half a stick, an inverted axis.
TEST_F(PadNames, HalvesOfAxesAndFieldsAreNamedByTheirHalf) {
    const std::string row =
        "03000000341200007856000000000000,Halves,dpup:-a1,dpdown:+a1,+leftx:h0.2,-leftx:h0.8,lefty:a0~,a:b0,\n";
    int read = 0;
    int skipped = 0;
    add_user_pad_rows(&state->pad_rows, row.data(), row.size(), &read, &skipped);
    // If the row itself were refused, every name below would fail for the wrong reason, so the
    // test stops here.
    ASSERT_EQ(read, 1);
    test_support::synthetic_pad pad;
    pad.buttons = 1;
    pad.axes = {0x30, 0x31};
    pad.hat = true;
    choose(pad.descriptor(), 0x1234, 0x5678);
    // Two halves that share an axis are joined with a slash, and half of a stick field ends in +
    // or -. The row binds only two of the hat's directions, so Up and Down fall back to the names
    // used without a row.
    EXPECT_EQ(names(), "BTN1=A AXIS48=Left Stick Y AXIS49=D-pad Up/D-pad Down UP=Hat 1 Up RIGHT=Left Stick X+ "
                       "DOWN=Hat 1 Down LEFT=Left Stick X-");
    EXPECT_STREQ(pad_short_name(state->pad, 2), "Up/Down");
    EXPECT_STREQ(pad_short_name(state->pad, 4), "LX+");
    // Half a stick is no stick axis for the analysis; the whole inverted one is.
    EXPECT_EQ(state->pad.stick_rows[0], -1);
    EXPECT_EQ(state->pad.stick_rows[1], 1);
}

// One descriptor presented under one pair of IDs. The same descriptor file appears twice in the
// table with different IDs, which shows that the layout comes from the IDs and the descriptor
// supplies only the inputs.
struct fixture_names {
    const char* file;
    uint16_t vid, pid;
    const char* row_name;  // "" for none
    pad_face face;
    const char* names;  // label=printed name, for the rows that have one
};

// The F310 in DirectInput mode presents itself as a Dual Action, and is named as one.
const char dual_action_names[] =
    "BTN1=X BTN2=A BTN3=B BTN4=Y BTN5=LB BTN6=RB BTN7=LT BTN8=RT BTN9=Back BTN10=Start BTN11=LS BTN12=RS "
    "AXIS53=Right Stick Y AXIS50=Right Stick X AXIS49=Left Stick Y AXIS48=Left Stick X UP=D-pad Up "
    "RIGHT=D-pad Right DOWN=D-pad Down LEFT=D-pad Left";

// What each descriptor's rows are called, decoded by hand from its items and the row of its
// IDs in the database (the face from the controller's kind).
const fixture_names fixture_cases[] = {
    {"sony_dualshock4_usb.txt", 0x054c, 0x05c4, "PS4 Controller", pad_face::sony,
     "BTN1=Square BTN2=Cross BTN3=Circle BTN4=Triangle BTN5=L1 BTN6=R1 BTN7=Button 7 BTN8=Button 8 BTN9=Share "
     "BTN10=Options BTN11=L3 BTN12=R3 BTN13=PS BTN14=Touchpad AXIS53=Right Stick Y AXIS50=Right Stick X "
     "AXIS49=Left Stick Y AXIS48=Left Stick X UP=D-pad Up RIGHT=D-pad Right DOWN=D-pad Down LEFT=D-pad Left "
     "AXIS52=R2 AXIS51=L2"},
    {"sony_dualsense_usb.txt", 0x054c, 0x0ce6, "PS5 Controller", pad_face::sony,
     "BTN1=Square BTN2=Cross BTN3=Circle BTN4=Triangle BTN5=L1 BTN6=R1 BTN7=Button 7 BTN8=Button 8 BTN9=Create "
     "BTN10=Options BTN11=L3 BTN12=R3 BTN13=PS BTN14=Touchpad BTN15=Mute AXIS52=R2 AXIS51=L2 AXIS53=Right Stick Y "
     "AXIS50=Right Stick X AXIS49=Left Stick Y AXIS48=Left Stick X UP=D-pad Up RIGHT=D-pad Right DOWN=D-pad Down "
     "LEFT=D-pad Left"},
    {"nintendo_switch_pro_usb.txt", 0x057e, 0x2009, "Nintendo Switch Pro Controller", pad_face::nintendo,
     "BTN1=B BTN2=A BTN3=Y BTN4=X BTN5=L BTN6=R BTN7=ZL BTN8=ZR BTN9=Minus BTN10=Plus BTN11=LS BTN12=RS BTN13=Home "
     "BTN14=Capture BTN15=Button 15 BTN16=Button 16 BTN17=Button 17 BTN18=Button 18 AXIS53=Right Stick Y "
     "AXIS50=Right Stick X AXIS49=Left Stick Y AXIS48=Left Stick X UP=D-pad Up RIGHT=D-pad Right DOWN=D-pad Down "
     "LEFT=D-pad Left"},
    {"logitech_f310_dinput.txt", 0x046d, 0xc216, "Logitech Dual Action", pad_face::xbox,
     dual_action_names},
    {"logitech_dual_action.txt", 0x046d, 0xc216, "Logitech Dual Action", pad_face::xbox,
     dual_action_names},
    {"8bitdo_sn30_pro_plus_windows_bt.txt", 0x045e, 0x02e0, "Xbox One Controller", pad_face::xbox,
     "BTN1=A BTN2=B BTN3=X BTN4=Y BTN5=LB BTN6=RB BTN7=Back BTN8=Start BTN9=LS BTN10=RS AXIS49=Left Stick Y "
     "AXIS48=Left Stick X AXIS52=Right Stick Y AXIS51=Right Stick X AXIS50=LT AXIS53=RT UP=D-pad Up "
     "RIGHT=D-pad Right DOWN=D-pad Down LEFT=D-pad Left"},
    // Without a row: what DirectInput calls each input.
    {"sony_dualshock4_usb.txt", 0x1234, 0x5678, "", pad_face::none,
     "BTN1=Button 1 BTN2=Button 2 BTN3=Button 3 BTN4=Button 4 BTN5=Button 5 BTN6=Button 6 BTN7=Button 7 "
     "BTN8=Button 8 BTN9=Button 9 BTN10=Button 10 BTN11=Button 11 BTN12=Button 12 BTN13=Button 13 "
     "BTN14=Button 14 AXIS53=Z Rotation AXIS50=Z Axis AXIS49=Y Axis AXIS48=X Axis UP=Hat 1 Up RIGHT=Hat 1 Right "
     "DOWN=Hat 1 Down LEFT=Hat 1 Left AXIS52=Y Rotation AXIS51=X Rotation"},
};

TEST_F(PadNames, RealDescriptorsGetTheirRowsNames) {
    for (const fixture_names& c : fixture_cases) {
        SCOPED_TRACE(c.file);
        // The framework has already run SetUp once, so each round first takes down the state left
        // by the one before.
        TearDown();
        SetUp();
        const test_support::hid_fixture f = test_support::load_hid_fixture(c.file);
        ASSERT_TRUE(f.ok) << f.error;
        choose(f.descriptor, c.vid, c.pid);
        EXPECT_STREQ(state->pad.row_name, c.row_name);
        EXPECT_EQ(state->pad.face, c.face);
        // Names come input by input, so one pad can mix both kinds: BTN7 and BTN8 of the DualShock
        // 4 stay Button 7 and Button 8, because its row binds the triggers to axes and leaves
        // those two buttons out.
        EXPECT_EQ(names(), c.names);
    }
}

// The recordings say which button was pressed; the row lit must carry that button's printed name.
TEST_F(PadNames, RecordedPressesLightTheirPrintedNames) {
    struct recorded {
        const char* file;
        uint16_t vid, pid;
        const char* test;     // the recording's test, as its meaning names it
        const char* printed;  // lit while it is down ("" for a report that lights nothing)
    };
    const recorded cases[] = {
        {"sony_dualshock4_v2_bt.txt", 0x054c, 0x09cc, "Press BUTTON_A", "Cross"},
        {"sony_dualshock4_v2_bt.txt", 0x054c, 0x09cc, "Press BUTTON_X", "Square"},
        // Its reports are the vendor report 0x30: nothing with a HID usage moves.
        {"nintendo_switch_pro_bt.txt", 0x057e, 0x2009, "Press BUTTON_A", ""},
    };
    for (const recorded& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.test);
        TearDown();
        SetUp();
        // The window keeps a pointer to the current state. It is created after SetUp has made that
        // state and goes out of scope at the end of the round, before the next TearDown deletes
        // it.
        test_support::input_window window(state);
        const test_support::hid_fixture f = test_support::load_hid_fixture(c.file);
        ASSERT_TRUE(f.ok) << f.error;
        const HANDLE h = choose(f.descriptor, c.vid, c.pid);
        bool seen = false;
        for (const test_support::hid_report_sample& r : f.reports) {
            // Only the samples taken while the named button is down count. The releases and the
            // other tests in the recording are passed over.
            if (r.meaning.find(c.test) == std::string::npos || r.meaning.find("DOWN") == std::string::npos) continue;
            winsim::send_report(h, r.bytes);
            window.deliver();
            std::string lit;
            for (int i = 0; i < state->input_count; ++i) {
                // The names are joined without a separator, so a second lit row makes the text
                // differ from the one expected name.
                if (state->inputs[i].state != 0) lit += pad_long_name(state->pad, i);
            }
            EXPECT_EQ(lit, c.printed);
            seen = true;
        }
        // Without this check a mistyped test name would match no sample and the case would pass
        // without sending anything.
        EXPECT_TRUE(seen);
    }
}

TEST_F(PadNames, AUserFileRenamesADefaultDevicesButtons) {
    test_support::scoped_work_dir dir;
    {
        // The inner block closes the stream, and so flushes it, before the rows are loaded.
        std::ofstream f("gamecontrollerdb.txt", std::ios::binary);
        f << "03000000341200007856000000000000,My Stick,a:b1,b:b0,platform:Windows,\n"
          << "garbage line\n"
          << "030000003412000078560000000000001,Too Long GUID,a:b0,\n";
    }
    load_user_pad_rows(&state->pad_rows);
    EXPECT_EQ(state->pad_rows.read, 1);
    // The garbage line and the row whose GUID has 33 digits are each counted, and neither stops
    // the good row above them from being used.
    EXPECT_EQ(state->pad_rows.skipped, 2);
    choose(test_support::button_joystick(3).descriptor(), 0x1234, 0x5678);
    EXPECT_STREQ(state->pad.row_name, "My Stick");
    // The row swaps the first two buttons: a:b1 names BTN2 and b:b0 names BTN1. BTN3 is not in the
    // row and keeps its number.
    EXPECT_EQ(names(), "BTN1=B BTN2=A BTN3=Button 3");
}

TEST_F(PadNames, TheEnvironmentVariableAddsRowsAndAHugeFileIsRefused) {
    test_support::scoped_work_dir dir;
    {
        std::ofstream f("gamecontrollerdb.txt", std::ios::binary);
        const std::string row = "03000000341200007856000000000000,File Stick,a:b0,\n";
        // The bound is inclusive, so the file gets one row more than fit into pad_user_text_max.
        // Every row in it is valid, which leaves the size as the only reason to refuse it.
        for (size_t n = 0; n <= pad_user_text_max / row.size(); ++n) f << row;
    }
    setenv("SDL_GAMECONTROLLERCONFIG", "03000000341200007856000000000000,Env Stick,x:b2\n\nbad,\n", 1);
    load_user_pad_rows(&state->pad_rows);
    // Removed right after loading, so that no later test in this process picks the row up.
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    EXPECT_EQ(state->pad_rows.read, 1);
    EXPECT_EQ(state->pad_rows.skipped, 2);  // the file whole, and one row of the variable
    choose(test_support::button_joystick(3).descriptor(), 0x1234, 0x5678);
    EXPECT_STREQ(state->pad.row_name, "Env Stick");
    // Only x:b2 from the variable is in force. Had the file been read, BTN1 would be A.
    EXPECT_EQ(names(), "BTN1=Button 1 BTN2=Button 2 BTN3=X");
}

TEST_F(PadNames, AFileBesideTheExeIsReadWhenTheWorkingDirectoryHasNone) {
    test_support::scoped_work_dir dir;
    ASSERT_EQ(system("mkdir -p beside"), 0);
    {
        std::ofstream f("beside/gamecontrollerdb.txt", std::ios::binary);
        f << "03000000341200007856000000000000,Beside,a:b2,\n";
    }
    // The exe path is set before loading, as it is the source of the second place to look. The
    // working directory itself holds no database file here.
    winsim::set_exe_path("beside/vantorel.exe");
    load_user_pad_rows(&state->pad_rows);
    choose(test_support::button_joystick(3).descriptor(), 0x1234, 0x5678);
    EXPECT_STREQ(state->pad.row_name, "Beside");
}

// The shape Wine gives a joystick of 6 axes, 13 buttons and a hat: X, Y, Z, Rx, Ry, Rz, the hat, then the buttons.
test_support::synthetic_pad wine_joystick() {
    test_support::synthetic_pad pad;
    pad.buttons = 13;
    // All six axes are present, so they number a0 to a5 in this order. The row's lefttrigger:a3 is
    // then Rx, usage 0x33 or AXIS51, and righty:a5 is Rz, usage 0x35 or AXIS53.
    pad.axes = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
    pad.hat = true;
    return pad;
}

TEST_F(PadNames, TheReportSaysTheLayoutAndEachInputsPrintedName) {
    choose(wine_joystick().descriptor(), 0x054c, 0x05c4);
    char lines[pad_report_lines_size];
    format_pad_report_lines(state->pad, state->inputs, state->input_count, lines, sizeof(lines));
    const std::string text = lines;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "layout: PS4 Controller (030000004c050000c405000000000000) face=Sony");
    // Each line is searched with the newlines on both sides, so a longer label or name cannot
    // match by accident.
    for (const char* line : {"\ninput BTN2: Cross\n", "\ninput BTN9: Share\n", "\ninput BTN13: PS\n",
                             "\ninput AXIS51: L2\n", "\ninput AXIS53: Right Stick Y\n", "\ninput UP: D-pad Up\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Thirteen buttons number b0 to b12, so the row's touchpad:b13 has no input to attach to and
    // leaves no line.
    EXPECT_EQ(text.find("touchpad"), std::string::npos) << "b13 is a button the pad does not have";
    // Its sticks and triggers, for the analysis.
    EXPECT_STREQ(state->inputs[state->pad.stick_rows[0]].name, "AXIS48");
    EXPECT_STREQ(state->inputs[state->pad.stick_rows[3]].name, "AXIS53");
    EXPECT_STREQ(state->inputs[state->pad.trigger_rows[0]].name, "AXIS51");

    TearDown();
    SetUp();
    choose(wine_joystick().descriptor(), 0x1234, 0x5678);
    format_pad_report_lines(state->pad, state->inputs, state->input_count, lines, sizeof(lines));
    // The first line takes 13 characters with its newline and the start of the second takes 18,
    // hence the 31.
    EXPECT_EQ(std::string(lines).substr(0, 31), "layout: none\ninput BTN1: Button");

    TearDown();
    SetUp();
    winsim::install_xinput("xinput1_4.dll");
    winsim::set_pad(0, true);
    discover_controller(state);
    format_pad_report_lines(state->pad, state->inputs, state->input_count, lines, sizeof(lines));
    // An XInput pad is not looked up by GUID, so the layout line has none. Its inputs are labelled
    // with their printed names already, which is why label and name agree for A and B.
    EXPECT_EQ(std::string(lines).substr(0, 50), "layout: XInput face=Xbox\ninput A: A\ninput B: B\ninp");
    EXPECT_NE(std::string(lines).find("input Left Trigger: LT"), std::string::npos);
}

// A report line never runs past its buffer, however small.
TEST_F(PadNames, ReportLinesStayInsideTheirBuffer) {
    choose(wine_joystick().descriptor(), 0x054c, 0x05c4);
    for (size_t size : {size_t{1}, size_t{5}, size_t{70}, size_t{200}}) {
        // Eight guard characters follow the part the function is told about, so a write past the
        // end shows up without leaving the vector.
        std::vector<char> out(size + 8, 'Z');
        format_pad_report_lines(state->pad, state->inputs, state->input_count, out.data(), size);
        // The full text is longer than each of these sizes, so the output must fill the buffer up
        // to the terminator. Size 1 leaves room for the terminator alone and gives an empty
        // string.
        EXPECT_EQ(std::strlen(out.data()), size - 1) << size;
        EXPECT_EQ(out[size], 'Z') << size;
    }
}

// ---- What an XInput pad says of itself -----------------------------------------------------

class XInputPadInfo : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        state = new monitor_state();
        winsim::install_xinput("xinput1_4.dll");
        winsim::set_pad(0, true);
    }
    void TearDown() override {
        release_controller(state);
        delete state;
        winsim::reset();
    }
    // The library is bound once a run, so a library that exports other entry points is another
    // run of the program.
    void new_run() {
        // Only the program's state is replaced. The simulated Windows is not reset, so the
        // connected pad and the installed library carry over to the next run.
        release_controller(state);
        delete state;
        state = new monitor_state();
    }
    std::string device_line() const {
        view_model m{};
        m.input_source = state->input_source;
        m.xinput_user = state->xinput_user;
        m.device_name = state->device_name;
        m.identity = &state->controller.identity;
        m.xinput_pad = &state->controller.xinput_pad;
        // A percentage of -1 stands for none, so any battery text in the line can come only from
        // the XInput pad's own answer.
        m.battery_percent = -1;
        char line[512];
        format_device_name_line(m, line, sizeof(line));
        return line;
    }
    monitor_state* state = nullptr;
};

TEST_F(XInputPadInfo, SubtypeFlagsAndBatteryWhereTheLibraryAnswers) {
    struct battery_case {
        bool exported;
        DWORD answer;
        BYTE type, level;
        BYTE subtype;
        WORD flags;
        const char* line;
    };
    // In the flags, bit 0 adds force feedback and bit 1 wireless, so 0x0003 prints both. In the
    // last case the battery entry point is not exported, and the values set for it must leave no
    // trace in the line.
    const battery_case cases[] = {
        {true, ERROR_SUCCESS, 0x03, 0x02, 0x01, 0x0003,
         "Device: XInput Controller (user 0), Gamepad, wireless, force feedback - Battery: medium"},
        {true, ERROR_SUCCESS, 0x02, 0x00, 0x02, 0x0000, "Device: XInput Controller (user 0), Wheel - Battery: empty"},
        // A wired pad has no battery to speak of.
        {true, ERROR_SUCCESS, 0x01, 0x03, 0x08, 0x0000, "Device: XInput Controller (user 0), Drum Kit"},
        // As Wine answers: no level is made up.
        {true, ERROR_NOT_SUPPORTED, 0x03, 0x03, 0x03, 0x0002, "Device: XInput Controller (user 0), Arcade Stick, wireless"},
        {false, ERROR_SUCCESS, 0x03, 0x03, 0x06, 0x0000, "Device: XInput Controller (user 0), Guitar"},
    };
    for (const battery_case& c : cases) {
        SCOPED_TRACE(c.line);
        // The three switches export the capabilities, the battery and the Guide button entry
        // points, in that order. All of this is set before discovery, which binds the library and
        // asks the pad.
        winsim::install_xinput_extras("xinput1_4.dll", true, c.exported, false);
        winsim::set_pad_capabilities(0, c.subtype, c.flags);
        winsim::set_pad_battery(0, c.answer, c.type, c.level);
        discover_controller(state);
        EXPECT_EQ(device_line(), c.line);
        new_run();
    }
    // Without the entry points, the line is as it always was.
    winsim::install_xinput_extras("xinput1_4.dll", false, false, false);
    discover_controller(state);
    EXPECT_EQ(device_line(), "Device: XInput Controller (user 0)");
}

TEST_F(XInputPadInfo, TheGuideButtonOnlyThroughOrdinal100) {
    XINPUT_GAMEPAD guide{};
    guide.wButtons = xinput_guide_button | XINPUT_GAMEPAD_A;
    winsim::set_pad(0, true, guide);
    discover_controller(state);
    ASSERT_EQ(state->input_source, input_source::xinput);
    // False also when the entry point is missing, and the pad's record stays untouched, so the
    // report line below is empty.
    EXPECT_FALSE(read_xinput_guide(state->xinput_extras, 0, &state->controller.xinput_pad)) << "not exported";
    char line[64];
    format_xinput_guide(state->controller.xinput_pad, line, sizeof(line));
    EXPECT_STREQ(line, "");

    new_run();
    winsim::install_xinput_extras("xinput1_4.dll", false, false, true);
    discover_controller(state);
    XINPUT_STATE plain{};
    ASSERT_EQ(state->xinput_get_state(0, &plain), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(plain.Gamepad.wButtons, XINPUT_GAMEPAD_A) << "XInputGetState leaves the Guide button out";
    // The result says whether something changed, not whether the button is down: the press and the
    // later release both return true, and a repeated read of the same state returns false.
    EXPECT_TRUE(read_xinput_guide(state->xinput_extras, 0, &state->controller.xinput_pad));
    format_xinput_guide(state->controller.xinput_pad, line, sizeof(line));
    EXPECT_STREQ(line, "guide: down=yes seen=yes");
    winsim::set_pad(0, true);
    EXPECT_TRUE(read_xinput_guide(state->xinput_extras, 0, &state->controller.xinput_pad));
    format_xinput_guide(state->controller.xinput_pad, line, sizeof(line));
    // seen stays yes after the release: it records that the button has been down at some point,
    // while down follows the present state.
    EXPECT_STREQ(line, "guide: down=no seen=yes");
    EXPECT_FALSE(read_xinput_guide(state->xinput_extras, 0, &state->controller.xinput_pad)) << "nothing changed";
}

}  // namespace
