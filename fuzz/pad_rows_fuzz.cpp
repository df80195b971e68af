// Arbitrary bytes as the user's controller database rows, in up to three parts split by a line
// "====": the gamecontrollerdb.txt text (in the working directory or beside the exe, or grown
// past the size taken), the SDL_GAMECONTROLLERCONFIG text, and a device: a flags byte, its
// IDs (or an index into the built-in kinds or rows), its product string, an XInput row count
// and its report descriptor, posed on winsim and numbered from its capabilities. Every row taken
// is found again by its GUID and names a pad of every kind of input on every face; every name
// and report line that comes out is terminated, fits its slot and says what the layout is.
// coverage: src/input/pad_db.cpp src/input/pad_names.cpp src/input/pad_numbering.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "input/device_list.h"
#include "input/hid_rows.h"
#include "input/pad_db.h"
#include "input/pad_names.h"
#include "input/pad_numbering.h"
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

constexpr pad_kind all_kinds[] = {pad_kind::unknown, pad_kind::ps3,      pad_kind::ps4,
                                  pad_kind::ps5,     pad_kind::nintendo, pad_kind::other};
constexpr pad_face all_faces[] = {pad_face::none, pad_face::xbox, pad_face::sony, pad_face::nintendo,
                                  pad_face::gamecube};

// What the device part's flags byte asks for.
constexpr uint8_t file_beside_exe = 0x01;
constexpr uint8_t file_too_large = 0x02;
constexpr uint8_t env_too_large = 0x04;
constexpr uint8_t no_file = 0x08;
constexpr uint8_t exe_path_odd = 0x10;
constexpr uint8_t ids_unknown = 0x20;
constexpr uint8_t ids_from_kinds = 0x40;
constexpr uint8_t ids_from_rows = 0x80;

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    std::string text(size_t n) {
        const size_t take = n < size - at ? n : size - at;
        if (take == 0) return {};
        std::string out(reinterpret_cast<const char*>(data) + at, take);
        at += take;
        return out;
    }
};

// The input's parts, split at each "\n====\n".
std::vector<std::string> parts_of(const uint8_t* data, size_t size) {
    static const char sep[] = "\n====\n";
    std::vector<std::string> parts;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (parts.size() < 2) {
        const size_t at = all.find(sep, from, sizeof(sep) - 1);
        if (at == std::string::npos) break;
        parts.push_back(all.substr(from, at - from));
        from = at + sizeof(sep) - 1;
    }
    parts.push_back(all.substr(from));
    return parts;
}

// The IDs of line `index` (of the lines) of a built-in table whose lines start "vvvv pppp ".
bool ids_of_kind_line(size_t index, uint16_t* vid, uint16_t* pid) {
    size_t lines = 0;
    for (size_t i = 0; i < pad_builtin_kinds_size; ++i) lines += pad_builtin_kinds[i] == '\n';
    if (lines == 0) return false;
    index %= lines;
    const char* line = pad_builtin_kinds;
    for (; index > 0; --index) line = std::strchr(line, '\n') + 1;
    unsigned v = 0, p = 0;
    if (std::sscanf(line, "%4x %4x", &v, &p) != 2) return false;
    *vid = static_cast<uint16_t>(v);
    *pid = static_cast<uint16_t>(p);
    return true;
}

bool ids_of_builtin_row(size_t index, uint16_t* vid, uint16_t* pid) {
    std::vector<const char*> rows;
    const char* end = pad_builtin_rows + pad_builtin_rows_size;
    for (const char* line = pad_builtin_rows; line < end;) {
        if (std::strncmp(line, "03000000", 8) == 0) rows.push_back(line);
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        line = nl != nullptr ? nl + 1 : end;
    }
    if (rows.empty()) return false;
    char guid[pad_guid_size] = "";
    std::memcpy(guid, rows[index % rows.size()], pad_guid_size - 1);
    return ids_of_guid(guid, vid, pid);
}

void check_layout(const pad_layout& layout, int count) {
    for (int i = 0; i < count; ++i) {
        require(std::memchr(layout.short_names[i], '\0', pad_short_name_size) != nullptr, "short name unterminated");
        require(std::memchr(layout.long_names[i], '\0', pad_long_name_size) != nullptr, "long name unterminated");
        // The short name shows whenever the long one does: a tile is never blank for a named row.
        require((layout.short_names[i][0] == '\0') == (layout.long_names[i][0] == '\0'), "one name without the other");
        require(pad_short_name(layout, i) == layout.short_names[i] && pad_long_name(layout, i) == layout.long_names[i],
                "a row's names");
        require(std::strcmp(pad_name_or(layout, i, "-"), layout.long_names[i][0] ? layout.long_names[i] : "-") == 0,
                "name or fallback");
    }
    for (int16_t r : layout.stick_rows) require(r >= -1 && r < count, "stick row outside the table");
    for (int16_t r : layout.trigger_rows) require(r >= -1 && r < count, "trigger row outside the table");
    for (int outside : {-1, max_inputs, max_inputs + 1}) {
        require(pad_short_name(layout, outside)[0] == '\0' && pad_long_name(layout, outside)[0] == '\0',
                "a name outside the table");
    }
}

// The report's lines, whole and into a buffer cut at `cut` bytes: always terminated within it,
// the first line saying which layout it is, at most one line per row after it.
void check_report(const pad_layout& layout, const input_entry* rows, int count, size_t cut) {
    static char whole[pad_report_lines_size];
    format_pad_report_lines(layout, rows, count, whole, sizeof(whole));
    require(std::memchr(whole, '\0', sizeof(whole)) != nullptr, "report unterminated");
    const char* expected = layout.kind == pad_layout_kind::row      ? "layout: "
                           : layout.kind == pad_layout_kind::xinput ? "layout: XInput face=Xbox"
                                                                    : "layout: none";
    require(std::strncmp(whole, expected, std::strlen(expected)) == 0, "report's first line");
    if (layout.kind == pad_layout_kind::row) {
        require(std::strstr(whole, layout.guid) != nullptr, "report without the row's GUID");
    }
    int lines = 1;
    for (const char* p = whole; *p != '\0'; ++p) lines += *p == '\n';
    require(lines <= 1 + rows_within_table(count), "more report lines than rows");
    char small[64];
    const size_t size = cut % (sizeof(small) + 1);
    std::memset(small, 'x', sizeof(small));
    format_pad_report_lines(layout, rows, count, small, size);
    if (size > 0) {
        require(std::memchr(small, '\0', size) != nullptr, "cut report unterminated");
        require(std::strncmp(small, whole, std::strlen(small)) == 0, "cut report differs from the whole");
    }
    for (size_t i = size; i < sizeof(small); ++i) require(small[i] == 'x', "report written past its buffer");
}

// The row on the made-up pad as every kind of controller and under every face, with its report.
void name_made_up_pad(const pad_row& found, int turn, size_t cut) {
    static input_entry rows[max_inputs];
    static pad_input numbers[max_inputs];
    int count = 0;
    make_pad(rows, numbers, &count);
    for (int i = 0; i < count; ++i) std::snprintf(rows[i].name, sizeof(rows[i].name), "r%d", i);
    const pad_kind kind = all_kinds[static_cast<size_t>(turn) % (sizeof(all_kinds) / sizeof(all_kinds[0]))];
    static pad_layout layout;
    build_pad_layout(&found, kind, rows, numbers, count, &layout);
    check_layout(layout, count);
    require(layout.kind == pad_layout_kind::row && layout.face == pad_face_of(found, kind), "the row's layout");
    // Every input of the pad has a number, so each has a name: the row's or DirectInput's.
    for (int i = 0; i < count; ++i) require(layout.long_names[i][0] != '\0', "a numbered input without a name");
    check_report(layout, rows, count, cut);
    for (pad_face face : all_faces) {
        pad_row as_face = found;
        as_face.face = face;
        build_pad_layout(&as_face, kind, rows, numbers, count, &layout);
        check_layout(layout, count);
    }
    build_pad_layout(nullptr, kind, rows, numbers, count, &layout);
    check_layout(layout, count);
    require(layout.kind == pad_layout_kind::none, "no row, no layout");
    check_report(layout, rows, count, cut);
}

void write_file(const char* path, const std::string& text, bool too_large) {
    FILE* file = std::fopen(path, "wb");
    require(file != nullptr, "cannot write the input file");
    require(text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size(), "short write");
    if (too_large) {
        const std::string fill(pad_user_text_max + 1 > text.size() ? pad_user_text_max + 1 - text.size() : 0, '\n');
        require(fill.empty() || std::fwrite(fill.data(), 1, fill.size(), file) == fill.size(), "short write");
    }
    require(std::fclose(file) == 0, "cannot close the input file");
}

std::string work_dir;

void set_exe(uint8_t flags) {
    if (flags & exe_path_odd) {
        winsim::set_exe_path(flags & file_beside_exe ? "vantorel.exe" : std::string(400, 'p').c_str());
    } else {
        winsim::set_exe_path((work_dir + "/exe/vantorel.exe").c_str());
    }
}

// A device with the part's IDs, product string and descriptor (the built-in pad's when it has
// none): numbered, and named by the lookup.
void name_device(const user_pad_rows& user, reader& in, uint8_t flags, uint16_t vid, uint16_t pid) {
    const std::string product = in.text(in.byte() % 48);
    const int xinput_count = static_cast<int>(in.byte()) - 8;
    const size_t cut = in.byte();
    std::vector<unsigned char> descriptor = pad_descriptor;
    if (in.at < in.size) descriptor.assign(in.data + in.at, in.data + in.size);
    const std::wstring wide(product.begin(), product.end());
    const std::vector<HANDLE> h = winsim::add_hid_device(descriptor, "fuzz pad", vid, pid, wide.c_str());
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    HIDP_CAPS caps{};
    static input_entry device_rows[max_inputs];
    int32_t device_count = 0;
    if (!h.empty() && read_device_caps(h[0], &preparsed, &caps)) {
        rows_not_shown not_shown{};
        battery_gauge battery{};
        build_hid_rows(preparsed, caps, device_rows, &device_count, &not_shown, &battery);
        static pad_input numbers[max_inputs];
        number_pad_inputs(preparsed, caps, device_rows, device_count, numbers);
        for (int i = 0; i < device_count; ++i) {
            const pad_input& n = numbers[i];
            require(n.type == 0 || n.type == 'b' || n.type == 'a' || n.type == 'h', "a number of no type");
            require(n.type != 'a' || n.index < pad_axis_slots, "an axis past the slots");
            require(n.type != 'h' || (device_rows[i].direction >= 0 && device_rows[i].direction < 4 &&
                                      n.hat_mask == 1u << device_rows[i].direction),
                    "a hat number that is not the row's direction");
        }
        // A table whose hat row has lost its direction (a caller's own rows): that row has no
        // number, every other keeps its own.
        if (device_count > 0) {
            static input_entry odd_rows[max_inputs];
            static pad_input odd_numbers[max_inputs];
            std::memcpy(odd_rows, device_rows, sizeof(odd_rows));
            const int odd = static_cast<int>(cut % static_cast<size_t>(device_count));
            odd_rows[odd].direction = cut & 1 ? -1 : 4;
            number_pad_inputs(preparsed, caps, odd_rows, device_count, odd_numbers);
            for (int i = 0; i < device_count; ++i) {
                const bool same = std::memcmp(&odd_numbers[i], &numbers[i], sizeof(pad_input)) == 0;
                require(i == odd ? (numbers[i].type == 'h' ? odd_numbers[i].type == 0 : same) : same,
                        "a row numbered by another row's direction");
            }
        }
        device_identity identity{};
        std::snprintf(identity.product, sizeof(identity.product), "%s", product.c_str());
        identity.vendor_id = vid;
        identity.product_id = pid;
        identity.ids_known = (flags & ids_unknown) == 0;
        static pad_layout layout;
        find_hid_pad_layout(&user, identity, preparsed, caps, device_rows, device_count, &layout);
        check_layout(layout, rows_within_table(device_count));
        char guid[pad_guid_size];
        windows_pad_guid(vid, pid, guid);
        pad_row row;
        const bool has_row = identity.ids_known && find_pad_row(&user, guid, identity.product, &row);
        require(has_row == (layout.kind == pad_layout_kind::row), "the lookup and the layout disagree");
        require(!has_row || std::strcmp(layout.guid, row.guid) == 0, "the layout of another row");
        check_report(layout, device_rows, device_count, cut);
    }
    free_preparsed(&preparsed);
    static pad_layout xinput;
    static input_entry xinput_rows[max_inputs];
    build_xinput_pad_layout(xinput_rows, xinput_count, &xinput);
    check_layout(xinput, rows_within_table(xinput_count));
    for (int i = 0; i < rows_within_table(xinput_count) && i < 20; ++i) {
        require(xinput.long_names[i][0] != '\0', "an XInput row without its name");
    }
    check_report(xinput, xinput_rows, xinput_count, cut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = parts_of(data, size);
    const std::string& file_text = parts[0];
    pad_row whole;
    parse_pad_row(file_text.data(), file_text.size(), &whole);

    // In a directory of its own, as the program's working directory.
    // (Its corpus directories must then be given as absolute paths, as scripts/test.sh does.)
    static const bool in_dir = [] {
        static char name[] = "/tmp/pad_rows_fuzzXXXXXX";
        require(mkdtemp(name) != nullptr && chdir(name) == 0, "no working directory");
        work_dir = name;
        require(mkdir("exe", 0700) == 0, "no folder for the exe");
        // The program's stdout line for each file read says nothing here; libFuzzer speaks on stderr.
        require(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null");
        std::atexit([] {
            std::remove("gamecontrollerdb.txt");
            std::remove("exe/gamecontrollerdb.txt");
            rmdir("exe");
            rmdir(name);
        });
        return true;
    }();
    (void)in_dir;
    reader in{parts.size() > 2 ? reinterpret_cast<const uint8_t*>(parts[2].data()) : nullptr,
              parts.size() > 2 ? parts[2].size() : 0};
    const uint8_t flags = in.byte();
    std::remove("gamecontrollerdb.txt");
    std::remove("exe/gamecontrollerdb.txt");
    if (!(flags & no_file)) {
        write_file(flags & file_beside_exe ? "exe/gamecontrollerdb.txt" : "gamecontrollerdb.txt", file_text,
                   (flags & file_too_large) != 0);
    }
    if (parts.size() > 1) {
        const std::string env = flags & env_too_large ? parts[1] + std::string(pad_user_text_max, 'e') : parts[1];
        setenv("SDL_GAMECONTROLLERCONFIG", env.c_str(), 1);
    } else {
        unsetenv("SDL_GAMECONTROLLERCONFIG");
    }
    winsim::reset();
    set_exe(flags);
    user_pad_rows user{};
    load_user_pad_rows(&user);
    require(user.read >= 0 && user.skipped >= 0, "counts");
    require(user.read == 0 || user.text != nullptr, "rows read but none kept");
    // The file's text taken as it stands counts the same rows as the file read at start-up.
    user_pad_rows direct{};
    int read = 0;
    int skipped = 0;
    add_user_pad_rows(&direct, file_text.data(), file_text.size(), &read, &skipped);
    require(direct.read == read && direct.skipped == skipped, "the totals and the text's counts differ");
    if (std::memchr(file_text.data(), '\0', file_text.size()) != nullptr) {
        require(read == 0 && skipped == 1 && direct.text == nullptr, "binary text taken");
    } else if (parts.size() < 2 || (parts[1].empty() && !(flags & env_too_large))) {
        // Without the variable's rows, the rows are the file's if it is found and not too large.
        const bool found = !(flags & no_file) && !((flags & file_beside_exe) && (flags & exe_path_odd));
        if (found && !(flags & file_too_large)) {
            require(read == user.read && skipped == user.skipped, "the file's rows counted otherwise");
            require(direct.size == user.size && (user.size == 0 || std::memcmp(direct.text, user.text, user.size) == 0),
                    "the file's rows kept otherwise");
        } else {
            require(user.read == 0 && user.skipped == (found ? 1 : 0) && user.text == nullptr,
                    "rows taken from no file or from one too large");
        }
    }
    free_user_pad_rows(&direct);

    // Every row kept is found by its GUID again (a row with crc: or for another platform may
    // not be: the name its CRC asks for is unknown), and names the pad.
    const char* end = user.text + user.size;
    int turn = 0;
    for (const char* line = user.text; line != nullptr && line < end;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        require(nl != nullptr, "kept row not ended");
        pad_row row;
        require(parse_pad_row(line, static_cast<size_t>(nl - line), &row), "a kept row does not parse again");
        pad_row found;
        const bool fits_any = !row.has_crc && row.platform != pad_platform::other;
        const bool is_found = find_pad_row(&user, row.guid, row.has_crc ? "" : nullptr, &found);
        require(is_found || !fits_any || std::strcmp(row.guid, "xinput") == 0, "a kept row not found");
        // A hundred rows say all that a thousand do; the rest only slow the run.
        if (is_found && turn < 100) name_made_up_pad(found, turn, size);
        ++turn;
        line = nl + 1;
    }
    // The device part's IDs, else the first row's, on a device.
    pad_row first;
    uint16_t vid = 0;
    uint16_t pid = 0;
    bool have_ids = false;
    if (parts.size() > 2) {
        const uint16_t a = in.word();
        const uint16_t b = in.word();
        const bool from_table = (flags & ids_from_kinds)  ? ids_of_kind_line(a, &vid, &pid)
                                : (flags & ids_from_rows) ? ids_of_builtin_row(a, &vid, &pid)
                                                          : false;
        if (!from_table) {
            vid = a;
            pid = b;
        }
        have_ids = true;
    } else if (user.text != nullptr && parse_pad_row(user.text, std::strcspn(user.text, "\n"), &first)) {
        have_ids = ids_of_guid(first.guid, &vid, &pid);
    }
    if (have_ids) name_device(user, in, flags, vid, pid);
    winsim::reset();
    free_user_pad_rows(&user);
    return 0;
}
