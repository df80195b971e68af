// The controller list as plain data: which entries are marked as one controller listed twice
// or as a virtual one, over the device sets users bring, and how a choice moves and is found
// again by identity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/controller_list.h"

namespace {

// Interface paths as Windows spells them; an XInput pad's HID side has "&IG_00".
const char pad_hid_side[] =
    "\\\\?\\HID#VID_045E&PID_0B13&IG_00#7&2a3b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The marker here is "&ig_00" in lower case, so recognising a pad's HID side has to ignore case. A
// case-sensitive search would leave the pair in the third set below unmarked.
const char pad_hid_side_lower[] =
    "\\\\?\\hid#vid_045e&pid_02ff&ig_00#8&1c2d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// This path and the next share the segment "VID_054C&PID_09CC" and differ only in the instance
// part, "7&11aa" against "7&22bb". That makes them one hardware ID but two identities, which the
// tests below rely on.
const char ds4_first[] = "\\\\?\\HID#VID_054C&PID_09CC#7&11aa&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char ds4_second[] = "\\\\?\\HID#VID_054C&PID_09CC#7&22bb&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char wheel[] = "\\\\?\\HID#VID_046D&PID_C24F#7&33cc&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char vjoy[] = "\\\\?\\HID#HIDCLASS&Col01#1&2d595ca7&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char nameless[] = "\\\\?\\HID#VID_0079&PID_0006#7&44dd&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// The entry is zeroed first, so its marks start out false and its vendor and product IDs are 0.
// Only the id and the name are then filled in, the name from the user number alone.
controller_entry xinput_entry(int user) {
    controller_entry e;
    std::memset(&e, 0, sizeof(e));
    e.id = xinput_controller_id(user);
    format_controller_name(e.id.source, user, false, "", "", 0, 0, "", e.name, sizeof(e.name));
    return e;
}

// A HID entry; a null product is a device that did not give one.
controller_entry hid_entry(const char* path, uint16_t vid, uint16_t pid, const char* product,
                           const char* maker = "") {
    // Zeroing comes before the fields are set, so same_as_other and looks_virtual stay false until
    // mark_controllers() runs over the whole list.
    controller_entry e;
    std::memset(&e, 0, sizeof(e));
    e.id = hid_controller_id(path);
    e.identity_known = product != nullptr;
    e.vendor_id = vid;
    e.product_id = pid;
    // The path goes in as well because it becomes the name when no product is known. The null
    // product is replaced by an empty string, and identity_known carries the difference.
    format_controller_name(e.id.source, 0, e.identity_known, maker, product != nullptr ? product : "", vid, pid,
                           path, e.name, sizeof(e.name));
    return e;
}

// Joins the labels in list order, one per line, so a whole list can be compared with one string.
// The buffer has 64 characters beyond a name because a label adds marks such as " [also listed as
// XInput]", 24 characters long, and doubles ampersands.
std::string labels_of(const controller_list& list) {
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        char label[controller_name_size + 64];
        format_controller_label(list.entries[i], label, sizeof(label));
        out += label;
        out += "\n";
    }
    return out;
}

struct device_set {
    const char* what;
    std::vector<controller_entry> entries;
    // Character i belongs to entry i, so "11" for a pad and its HID side means that both entries
    // carry the mark, not just the later one.
    const char* same;     // one 0/1 per entry: marked as listed twice
    const char* virt;     // one 0/1 per entry: marked as virtual
    std::string labels;  // empty: not checked
};

// The marks follow the IDs handed to hid_entry(), not those spelled in the path: ds4_first is
// given 7331/000A in the last set and counts as virtual. Vendor 1234 alone is not enough, since
// 1234/5678 stays unmarked while 1234/BEAD is marked. A maker already leading the product name is
// not repeated, as the wheel's label shows.
TEST(ControllerList, MarksOverTheDeviceSetsUsersBring) {
    const device_set sets[] = {
        {"an XInput pad and its own HID side",
         {xinput_entry(0), hid_entry(pad_hid_side, 0x045E, 0x0B13, "Xbox Wireless Controller", "Microsoft")},
         "11", "00",
         "XInput Controller (user 0) [also listed as HID]\n"
         "Microsoft Xbox Wireless Controller (VID 045E, PID 0B13) [also listed as XInput]\n"},
        {"the HID side alone (no XInput library answers): nothing to be listed twice with",
         {hid_entry(pad_hid_side, 0x045E, 0x0B13, "Xbox Wireless Controller", "Microsoft")}, "0", "0",
         "Microsoft Xbox Wireless Controller (VID 045E, PID 0B13)\n"},
        {"an XInput pad whose HID side Windows spells in lower case",
         {xinput_entry(0), hid_entry(pad_hid_side_lower, 0x045E, 0x02FF, "Xbox Controller", "Microsoft")},
         "11", "00", ""},
        {"two HID pads of one model are two controllers",
         {hid_entry(ds4_first, 0x054C, 0x09CC, "Wireless Controller", "Sony Interactive Entertainment"),
          hid_entry(ds4_second, 0x054C, 0x09CC, "Wireless Controller", "Sony Interactive Entertainment")},
         "00", "00",
         "Sony Interactive Entertainment Wireless Controller (VID 054C, PID 09CC)\n"
         "Sony Interactive Entertainment Wireless Controller (VID 054C, PID 09CC)\n"},
        {"a wheel and an XInput pad without its HID side",
         {xinput_entry(1), hid_entry(wheel, 0x046D, 0xC24F, "Logitech G29 Driving Force Racing Wheel", "Logitech")},
         "00", "00",
         "XInput Controller (user 1)\n"
         "Logitech G29 Driving Force Racing Wheel (VID 046D, PID C24F)\n"},
        {"vJoy's published IDs, and a pad that names no product",
         {hid_entry(vjoy, 0x1234, 0xBEAD, "vJoy - Virtual Joystick", "Shaul Eizikovich"),
          hid_entry(nameless, 0x0079, 0x0006, nullptr)},
         "00", "11",
         "Shaul Eizikovich vJoy - Virtual Joystick (VID 1234, PID BEAD) [virtual?]\n"
             "\\\\?\\HID#VID_0079&&PID_0006#7&&44dd&&0&&0000#{4d1e55b2-f16f-11cf-88cb-001111000030} [virtual?]\n"},
        {"ViGEmBus 2's joystick beside a pad with an ordinary ID",
         {hid_entry(ds4_first, 0x7331, 0x000A, "Virtual Joystick"), hid_entry(ds4_second, 0x1234, 0x5678, "Pad")},
         "00", "10", ""},
    };
    for (const device_set& s : sets) {
        controller_list list = {};
        for (const controller_entry& e : s.entries) ASSERT_TRUE(add_controller(&list, e));
        // Marking runs once, after the last entry is added, because being listed twice depends on
        // the other entries: the same HID side is marked beside an XInput pad and unmarked alone.
        mark_controllers(&list);
        std::string same;
        std::string virt;
        // The strings grow by one character per listed entry, so a wrong count fails the
        // comparison just as a wrong mark does.
        for (int i = 0; i < list.count; ++i) {
            same += list.entries[i].same_as_other ? '1' : '0';
            virt += list.entries[i].looks_virtual ? '1' : '0';
        }
        EXPECT_EQ(same, s.same) << s.what;
        EXPECT_EQ(virt, s.virt) << s.what;
        if (!s.labels.empty()) {
            EXPECT_EQ(labels_of(list), s.labels) << s.what;
        }
    }
}

TEST(ControllerList, IdentityFindsAnEntryWhereverAReplugPutIt) {
    controller_list before = {};
    add_controller(&before, hid_entry(ds4_first, 0x054C, 0x09CC, "Wireless Controller"));
    add_controller(&before, hid_entry(ds4_second, 0x054C, 0x09CC, "Wireless Controller"));
    // The identity is copied out while the pad stands at index 1. In the second list it stands at
    // index 0, so a remembered index would have picked the other pad of the same name.
    const controller_id watched = before.entries[1].id;
    // The second pad came back first: the same name, its own path.
    controller_list after = {};
    add_controller(&after, hid_entry(ds4_second, 0x054C, 0x09CC, "Wireless Controller"));
    add_controller(&after, hid_entry(ds4_first, 0x054C, 0x09CC, "Wireless Controller"));
    EXPECT_EQ(find_controller(after, watched), 0);
    EXPECT_EQ(find_controller(after, before.entries[0].id), 1);

    add_controller(&after, xinput_entry(2));
    EXPECT_EQ(find_controller(after, xinput_controller_id(2)), 2);
    // An identity that is not in the list gives -1, although another XInput user is listed: the
    // user number is part of the identity.
    EXPECT_EQ(find_controller(after, xinput_controller_id(0)), -1);
    // A device whose path did not fit is nobody: it matches nothing, itself included.
    EXPECT_FALSE(same_controller_id(hid_controller_id(""), hid_controller_id("")));
    EXPECT_FALSE(same_controller_id(xinput_controller_id(0), hid_controller_id(ds4_first)));
}

// The hardware ID is the part between the first and second "#", compared without regard to case. A
// differing "&Col01" or "&IG_00" inside it makes two IDs. A path without that part, or with an
// empty one, matches nothing, not even the same text.
TEST(ControllerList, AReplugMayChangeTheInstanceButNotTheHardwareId) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {ds4_first, ds4_second, true},  // one model, two instances
        {"\\\\?\\HID#VID_1209&PID_7600#0&FF00.0&0&0#{4d1e}", "\\\\?\\hid#vid_1209&pid_7600#0&FF00.1&0&0#{4d1e}", true},
        {ds4_first, wheel, false},
        {pad_hid_side, "\\\\?\\HID#VID_045E&PID_0B13#7&2a3b&0&0000#{4d1e}", false},  // IG_ is part of it
        {"\\\\?\\HID#VID_1&PID_2&Col01#1#{x}", "\\\\?\\HID#VID_1&PID_2&Col02#1#{x}", false},
        {"no path at all", "no path at all", false},
        {"\\\\?\\HID##empty", "\\\\?\\HID##empty", false},
    };
    for (const auto& c : cases) EXPECT_EQ(same_hardware_id(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(ControllerList, StepsGoRoundTheListBothWays) {
    controller_list list = {};
    // An empty list has nothing to choose, so the result is -1 whatever the starting index or
    // direction.
    EXPECT_EQ(step_controller(list, -1, 1), -1);
    EXPECT_EQ(step_controller(list, 0, -1), -1);
    add_controller(&list, xinput_entry(0));
    EXPECT_EQ(step_controller(list, 0, 1), 0);
    add_controller(&list, hid_entry(wheel, 1, 2, "Wheel"));
    add_controller(&list, hid_entry(ds4_first, 3, 4, "Pad"));
    const struct {
        // With three entries, 2 + 1 wraps to 0 and 0 - 1 wraps to 2. A start outside the list
        // enters at an end: -1 going forward gives 0, -1 going back gives 2, and 7 going forward
        // gives 0.
        int from, step, to;
    } cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 0}, {0, -1, 2}, {2, -1, 1}, {-1, 1, 0}, {-1, -1, 2}, {7, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(step_controller(list, c.from, c.step), c.to) << c.from << " " << c.step;
}

TEST(ControllerList, AFullListTakesNoMore) {
    controller_list list = {};
    // The remainder keeps the user within XInput's 0 to 3. Entries past the fourth repeat an
    // identity and must still be accepted, so adding does not filter duplicates.
    for (int i = 0; i < max_controllers; ++i) ASSERT_TRUE(add_controller(&list, xinput_entry(i % 4)));
    EXPECT_FALSE(add_controller(&list, xinput_entry(0)));
    // A refused entry leaves the count where it was, so loops up to count stay inside the array.
    EXPECT_EQ(list.count, max_controllers);
}

TEST(ControllerList, LabelsKeepAmpersandsAndTheirBound) {
    controller_entry e = hid_entry(wheel, 0x046D, 0xC24F, "Fish & Chips", "");
    char label[64];
    format_controller_label(e, label, sizeof(label));
    // The ampersand is doubled because Windows controls take a single "&" as the mark of an access
    // key. The empty maker leaves no space in front of the name.
    EXPECT_STREQ(label, "Fish && Chips (VID 046D, PID C24F)");
    // Cut where a doubled "&" would not fit whole.
    char small[7];
    // Seven bytes hold six characters and the terminator. After "Fish " one character would still
    // fit, but half of "&&" would read as an access key, so the text ends at five.
    format_controller_label(e, small, sizeof(small));
    EXPECT_STREQ(small, "Fish ");
    EXPECT_EQ(std::strlen(small), 5u);
}

}  // namespace
