// Arbitrary bytes as the user's controller database rows (a gamecontrollerdb.txt or the
// environment variable's text): every row taken is found again by its GUID and named over a
// pad of every kind of input, and every name that comes out is terminated and fits its slot.
// coverage: src/input/pad_db.cpp src/input/pad_names.cpp src/input/pad_numbering.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/pad_db.h"
#include "input/pad_names.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "pad_rows_fuzz: %s\n", what);
        std::abort();
    }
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

    user_pad_rows user{};
    int read = 0;
    int skipped = 0;
    add_user_pad_rows(&user, text, size, &read, &skipped);
    require(read >= 0 && skipped >= 0 && user.read == read && user.skipped == skipped, "counts");
    require(read == 0 || user.text != nullptr, "rows read but none kept");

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
    free_user_pad_rows(&user);
    return 0;
}
