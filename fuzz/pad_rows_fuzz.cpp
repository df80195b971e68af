// Arbitrary bytes as the user's controller database rows (a gamecontrollerdb.txt in the working
// directory, read as the program reads it at start-up): every row taken is found again by its
// GUID and names a pad of every kind of input (a winsim HID device posing with the IDs the GUID
// holds, numbered from its capabilities), and every name that comes out is terminated and
// fits its slot.
// coverage: src/input/pad_db.cpp src/input/pad_names.cpp src/input/pad_numbering.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <unistd.h>

#include "input/device_list.h"
#include "input/hid_rows.h"
#include "input/pad_db.h"
#include "input/pad_names.h"
#include "winsim/control.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "pad_rows_fuzz: %s\n", what);
        std::abort();
    }
}

// Buttons 1-16, X, Y, Z, Rx, Ry, Rz, Slider, Dial of 8 bits each, and a hat.
const std::vector<unsigned char> pad_descriptor = {
    0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x10, 0x15, 0x00, 0x25, 0x01, 0x75,
    0x01, 0x95, 0x10, 0x81, 0x02, 0x05, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09,
    0x30, 0x09, 0x31, 0x09, 0x32, 0x09, 0x33, 0x09, 0x34, 0x09, 0x35, 0x09, 0x36, 0x09, 0x37, 0x81, 0x02,
    0x09, 0x39, 0x15, 0x00, 0x25, 0x07, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42, 0x75, 0x04, 0x95, 0x01, 0x81,
    0x03, 0xC0,
};

// The IDs a Windows GUID holds (03000000 VVVV 0000 PPPP 0000...), false for another form.
bool ids_of_guid(const char* guid, uint16_t* vid, uint16_t* pid) {
    unsigned v0 = 0, v1 = 0, p0 = 0, p1 = 0;
    if (std::strlen(guid) != 32 || std::sscanf(guid + 8, "%2x%2x", &v0, &v1) != 2 ||
        std::sscanf(guid + 16, "%2x%2x", &p0, &p1) != 2) {
        return false;
    }
    *vid = static_cast<uint16_t>(v0 | v1 << 8);
    *pid = static_cast<uint16_t>(p0 | p1 << 8);
    return true;
}

// A pad's rows as numbering gives them: buttons b0.., axes a0..a5, one hat's four directions.
void make_pad(input_entry* rows, pad_input* numbers, int* count) {
    int n = 0;
    for (int b = 0; b < 16; ++b, ++n) {
        rows[n] = input_entry{};
        rows[n].kind = input_kind::button;
        rows[n].code = b + 1;
        rows[n].direction = -1;
        numbers[n] = pad_input{'b', static_cast<uint8_t>(b), 0, 0, 0};
    }
    for (int a = 0; a < 6; ++a, ++n) {
        rows[n] = input_entry{};
        rows[n].kind = input_kind::value;
        rows[n].usage_page = 1;
        rows[n].code = 0x30 + a;
        rows[n].direction = -1;
        numbers[n] = pad_input{'a', static_cast<uint8_t>(a), 0, 0, 0};
    }
    for (int d = 0; d < 4; ++d, ++n) {
        rows[n] = input_entry{};
        rows[n].kind = input_kind::value;
        rows[n].usage_page = 1;
        rows[n].code = 0x39;
        rows[n].direction = d;
        numbers[n] = pad_input{'h', 0, static_cast<uint8_t>(1u << d), 0, 0};
    }
    *count = n;
}

void check_layout(const pad_layout& layout, int count) {
    for (int i = 0; i < count; ++i) {
        require(std::memchr(layout.short_names[i], '\0', pad_short_name_size) != nullptr, "short name unterminated");
        require(std::memchr(layout.long_names[i], '\0', pad_long_name_size) != nullptr, "long name unterminated");
    }
    for (int16_t r : layout.stick_rows) require(r >= -1 && r < count, "stick row outside the table");
    for (int16_t r : layout.trigger_rows) require(r >= -1 && r < count, "trigger row outside the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    pad_row whole;
    parse_pad_row(text, size, &whole);

    // In a directory of its own, as the program's working directory.
    // (Its corpus directories must then be given as absolute paths, as scripts/test.sh does.)
    static const bool in_dir = [] {
        static char name[] = "/tmp/pad_rows_fuzzXXXXXX";
        require(mkdtemp(name) != nullptr && chdir(name) == 0, "no working directory");
        // The program's stdout line for each file read says nothing here; libFuzzer speaks on stderr.
        require(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null");
        std::atexit([] {
            std::remove("gamecontrollerdb.txt");
            rmdir(name);
        });
        return true;
    }();
    (void)in_dir;
    FILE* file = std::fopen("gamecontrollerdb.txt", "wb");
    require(file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fclose(file) == 0,
            "cannot write the input file");
    user_pad_rows user{};
    load_user_pad_rows(&user);
    require(user.read >= 0 && user.skipped >= 0, "counts");
    require(user.read == 0 || user.text != nullptr, "rows read but none kept");

    input_entry rows[max_inputs];
    pad_input numbers[max_inputs];
    int count = 0;
    make_pad(rows, numbers, &count);
    // Every row kept is found by its GUID again (with the name its CRC may ask for unknown,
    // a row with crc: may not be), and names the pad.
    const char* end = user.text + user.size;
    for (const char* line = user.text; line != nullptr && line < end;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        require(nl != nullptr, "kept row not ended");
        pad_row row;
        require(parse_pad_row(line, static_cast<size_t>(nl - line), &row), "a kept row does not parse again");
        pad_row found;
        if (find_pad_row(&user, row.guid, "", &found)) {
            pad_layout layout;
            build_pad_layout(&found, pad_kind_of(0x054c, 0x05c4), rows, numbers, count, &layout);
            check_layout(layout, count);
        }
        line = nl + 1;
    }
    // The first row's IDs on a device: numbered from its capabilities and named by the lookup.
    pad_row first;
    uint16_t vid = 0;
    uint16_t pid = 0;
    if (user.text != nullptr && parse_pad_row(user.text, std::strcspn(user.text, "\n"), &first) &&
        ids_of_guid(first.guid, &vid, &pid)) {
        winsim::reset();
        const std::vector<HANDLE> h = winsim::add_hid_device(pad_descriptor, "fuzz pad", vid, pid);
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        HIDP_CAPS caps{};
        input_entry device_rows[max_inputs] = {};
        int32_t device_count = 0;
        if (!h.empty() && read_device_caps(h[0], &preparsed, &caps)) {
            int32_t not_shown = 0;
            battery_gauge battery{};
            build_hid_rows(preparsed, caps, device_rows, &device_count, &not_shown, &battery);
            device_identity identity{};
            identity.vendor_id = vid;
            identity.product_id = pid;
            identity.ids_known = 1;
            pad_layout layout;
            find_hid_pad_layout(&user, identity, preparsed, caps, device_rows, device_count, &layout);
            check_layout(layout, device_count);
        }
        free_preparsed(&preparsed);
        winsim::reset();
    }
    free_user_pad_rows(&user);
    return 0;
}
