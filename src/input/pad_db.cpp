/*
 * Turns lines of the controller mapping database into pad_row records and picks the one that fits
 * a device's GUID and name. parse_pad_row checks a line and gives its fields to parse_field, which
 * reads binding values through parse_input. load_user_pad_rows gathers the user's rows from a file
 * and an environment variable into one heap buffer; they stay text there and are parsed again at
 * each lookup. find_pad_row searches that buffer before the built-in text, using the lower-case
 * key that windows_pad_guid prints. pad_kind_of stands apart and scans a second built-in table by
 * vendor and product ID.
 */
#include "input/pad_db.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/diag.h"
#include "platform/win32.h"

namespace {

// clang-format off
constexpr const char* field_names[pad_field_count] = {
    "a",         "b",         "x",          "y",           "back",        "guide",       "start",
    "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger", "leftstick", "rightstick", "touchpad",
    "misc1",     "misc2",     "misc3",      "misc4",       "misc5",       "misc6",       "dpup",
    "dpdown",    "dpleft",    "dpright",    "leftx",       "lefty",       "rightx",      "righty",
    "paddle1",   "paddle2",   "paddle3",    "paddle4",
};
// clang-format on

const char user_file_name[] = "gamecontrollerdb.txt";
const char user_env_name[] = "SDL_GAMECONTROLLERCONFIG";

// Compares a slice that has no terminator with a literal. The length test comes first, so a prefix
// is no match, and case counts: "windows" is not "Windows".
bool same_text(const char* a, size_t a_length, const char* b) {
    const size_t b_length = std::strlen(b);
    return a_length == b_length && std::memcmp(a, b, a_length) == 0;
}

// The cast matters: a plain char above 0x7F can be negative, which isxdigit does not accept.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Needs a digit that is_hex has passed. 'B' becomes 'b' - 'a' + 10 = 11.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

// A decimal number of one to three digits, at most `max`.
bool parse_number(const char** at, const char* end, int max, int* out) {
    const char* p = *at;
    int value = 0;
    int digits = 0;
    // Goes on to a fourth digit so that "1234" is seen as too long and not read as 123 with a
    // rest. The same limit keeps value far from overflowing.
    while (p < end && *p >= '0' && *p <= '9' && digits < 4) {
        value = value * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    // On failure neither *at nor *out has been written.
    if (digits == 0 || digits > 3 || value > max) return false;
    *at = p;
    *out = value;
    return true;
}

// Reads one input and must use up the whole text: "-a2~" gives half -1, inverted 1, type 'a',
// index 2, while "b1x" fails at the final comparison.
bool parse_input(const char* p, const char* end, pad_input* in) {
    *in = pad_input{};
    if (p < end && (*p == '+' || *p == '-')) {
        in->half = *p == '+' ? 1 : -1;
        ++p;
    }
    // The tilde is the last character, so it is cut off before the number is read. The p < end
    // test keeps end[-1] inside the value when it is empty or only a sign.
    if (p < end && end[-1] == '~') {
        in->inverted = 1;
        --end;
    }
    if (p >= end) return false;
    in->type = *p++;
    int index = 0;
    if (!parse_number(&p, end, 255, &index)) return false;
    in->index = static_cast<uint8_t>(index);
    if (in->type == 'h') {
        int mask = 0;
        // A hat needs both numbers: "h0.4" is hat 0 with mask 4. Mask 0 names no direction and is
        // refused; 15 has all four direction bits set.
        if (p >= end || *p != '.') return false;
        ++p;
        if (!parse_number(&p, end, 15, &mask) || mask == 0) return false;
        in->hat_mask = static_cast<uint8_t>(mask);
        // A half or an inversion means nothing for a hat's direction.
        if (in->half != 0 || in->inverted) return false;
    } else if (in->type == 'b') {
        if (in->half != 0 || in->inverted) return false;
    } else if (in->type != 'a') {
        return false;
    }
    return p == end;
}

// The fields whose key may carry a sign; parse_field refuses "+a:b0" because of this test.
bool is_axis_field(pad_field f) {
    return f == pad_field::leftx || f == pad_field::lefty || f == pad_field::rightx || f == pad_field::righty ||
           f == pad_field::lefttrigger || f == pad_field::righttrigger;
}

pad_face face_named(const char* value, size_t length) {
    // The letters of the four face buttons read south, east, west, north, or the family.
    if (same_text(value, length, "abxy") || same_text(value, length, "xbox")) return pad_face::xbox;
    if (same_text(value, length, "sony") || same_text(value, length, "playstation")) return pad_face::sony;
    if (same_text(value, length, "bayx") || same_text(value, length, "nintendo")) return pad_face::nintendo;
    if (same_text(value, length, "axby") || same_text(value, length, "gamecube")) return pad_face::gamecube;
    // An unknown word is no error. It leaves none, and pad_face_of then goes by the kind and the
    // name as if the field were absent.
    return pad_face::none;
}

// One "key:value" of a row; false when it does not parse.
bool parse_field(const char* p, const char* end, pad_row* row) {
    // The first colon splits key from value, so "+leftx:b3" gives half 1, key "leftx" and value
    // "b3".
    const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(end - p)));
    if (colon == nullptr || colon == p) return false;
    const char* value = colon + 1;
    const size_t value_length = static_cast<size_t>(end - value);
    const char* key = p;
    int8_t field_half = 0;
    if (*key == '+' || *key == '-') {
        field_half = *key == '+' ? 1 : -1;
        ++key;
    }
    const size_t key_length = static_cast<size_t>(colon - key);
    // These words are tested only without a sign. A signed one such as "+crc" matches no field
    // name either and ends in the refusal at the bottom.
    if (field_half == 0) {
        if (same_text(key, key_length, "platform")) {
            // A row for another system still parses, and so counts as read; row_fits turns it away
            // at lookup. Without this field the platform stays any, which fits.
            row->platform = same_text(value, value_length, "Windows") ? pad_platform::windows : pad_platform::other;
            return true;
        }
        if (same_text(key, key_length, "face")) {
            row->face = face_named(value, value_length);
            return true;
        }
        if (same_text(key, key_length, "crc")) {
            // Four hex digits fill the 16 bits exactly, so no digit can be shifted out. Fewer are
            // read as a smaller number: "1a2" is 0x01A2.
            if (value_length == 0 || value_length > 4) return false;
            uint16_t crc = 0;
            for (size_t i = 0; i < value_length; ++i) {
                if (!is_hex(value[i])) return false;
                crc = static_cast<uint16_t>((crc << 4) | hex_value(value[i]));
            }
            row->has_crc = 1;
            row->crc = crc;
            return true;
        }
    }
    for (int f = 0; f < pad_field_count; ++f) {
        if (!same_text(key, key_length, field_names[f])) continue;
        const pad_field field = static_cast<pad_field>(f);
        if (field_half != 0 && !is_axis_field(field)) return false;
        // Tested before the slot is taken, since bindings has just pad_max_bindings entries.
        if (row->binding_count >= pad_max_bindings) return false;
        pad_binding& b = row->bindings[row->binding_count];
        b.field = field;
        b.field_half = field_half;
        if (!parse_input(value, end, &b.input)) return false;
        // Raised only after the input has parsed, so binding_count covers finished entries only.
        ++row->binding_count;
        return true;
    }
    // A field of a later version or a hint: nothing the names need.
    return field_half == 0;
}

const char* skip_spaces(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p;
}

// Takes the '\r' of a CRLF ending off along with blanks, and stops at p, so an all-blank line
// becomes empty.
const char* trim_end(const char* p, const char* end) {
    while (end > p && (end[-1] == '\r' || end[-1] == ' ' || end[-1] == '\t')) --end;
    return end;
}

// A cheap test that spares most lines the full parse. Only the line's side is lowered, so guid
// must already be lower case.
bool guid_matches(const char* line, size_t length, const char* guid) {
    // The GUID and the comma after it.
    if (length < pad_guid_size || line[pad_guid_size - 1] != ',') return false;
    for (int i = 0; i < pad_guid_size - 1; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != guid[i]) return false;
    }
    return true;
}

bool row_fits(const pad_row& row, const char* device_name) {
    if (row.platform == pad_platform::other) return false;
    // A row without a CRC fits whatever the device is called; one with a CRC needs the name's
    // checksum to be equal.
    return !row.has_crc || row.crc == pad_name_crc(device_name);
}

// The last row in `text` that parses and fits `guid` (a later row stands for an earlier one,
// as a database read line by line replaces its mapping), or the first one when `first`.
bool find_in(const char* text, size_t size, const char* guid, const char* device_name, bool first, pad_row* out) {
    bool found = false;
    const char* end = text + size;
    for (const char* line = text; line < end;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* line_end = nl != nullptr ? nl : end;
        const size_t length = static_cast<size_t>(line_end - line);
        if (guid_matches(line, length, guid)) {
            pad_row row;
            // Parsed into a local, so a line with the right GUID that is malformed or does not fit
            // leaves *out as it was.
            if (parse_pad_row(line, length, &row) && row_fits(row, device_name)) {
                *out = row;
                found = true;
                if (first) return true;
            }
        }
        // Past the last line there is nothing: no pointer beyond the text is made.
        line = nl != nullptr ? nl + 1 : end;
    }
    return found;
}

// Adds the line and a newline but no terminator, so the text must be read by its size. On a failed
// realloc the old block is still valid and still owned by rows.
void append_line(user_pad_rows* rows, const char* line, size_t length) {
    const size_t size = rows->size + length + 1;
    char* grown = static_cast<char*>(std::realloc(rows->text, size));
    if (grown == nullptr) return;  // the row is lost, the ones before it kept
    std::memcpy(grown + rows->size, line, length);
    grown[size - 1] = '\n';
    rows->text = grown;
    rows->size = static_cast<uint32_t>(size);
}

void report_user_source(const char* source, int read, int skipped) {
    diag_line("Controller database: %s: %d %s read, %d skipped\n", source, read, read == 1 ? "row" : "rows", skipped);
}

// The text of one source into `rows`, with its stdout line; a text too large is refused.
void take_user_text(user_pad_rows* rows, const char* source, const char* text, size_t length, bool too_large) {
    // Comes first because take_user_file passes a length of 0 for an oversized file; without this
    // test the file would be reported as having no rows.
    if (too_large) {
        diag_line("Controller database: %s: refused, larger than %u KB\n", source,
                  static_cast<unsigned>(pad_user_text_max / 1024));
        ++rows->skipped;
        return;
    }
    // add_user_pad_rows makes the same test, but here the report can give the reason. Returning at
    // once keeps the source from being counted twice.
    if (std::memchr(text, '\0', length) != nullptr) {
        diag_line("Controller database: %s: refused, not a text file\n", source);
        ++rows->skipped;
        return;
    }
    int read = 0;
    int skipped = 0;
    add_user_pad_rows(rows, text, length, &read, &skipped);
    report_user_source(source, read, skipped);
}

// Reads at most pad_user_text_max + 1 bytes, so a huge file costs no more than a large one.
bool take_user_file(user_pad_rows* rows, const char* path) {
    // The result says whether the file could be opened, not whether rows came of it. A file that
    // opens but is refused still keeps load_user_pad_rows from trying the one beside the exe.
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char* text = static_cast<char*>(std::malloc(pad_user_text_max + 1));
    if (text == nullptr) {
        std::fclose(file);
        return true;
    }
    // The extra byte tells a file of exactly 1048576 bytes, which is accepted, from a larger one,
    // which reads as 1048577.
    const size_t length = std::fread(text, 1, pad_user_text_max + 1, file);
    std::fclose(file);
    take_user_text(rows, user_file_name, text, length > pad_user_text_max ? 0 : length, length > pad_user_text_max);
    std::free(text);
    return true;
}

// The folder of the running exe with the user file's name after it, or "" when unknown.
void file_beside_exe(char* out, size_t size) {
    out[0] = '\0';
    char exe[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // A path that does not fit is cut and reported with the buffer's full size, so MAX_PATH counts
    // as failure and out stays "".
    if (length == 0 || length >= MAX_PATH) return;
    char* slash = std::strrchr(exe, '\\');
    char* forward = std::strrchr(exe, '/');
    if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
    if (slash == nullptr) return;
    // Cuts behind the separator: "C:\games\app.exe" leaves "C:\games\" for the file name to
    // follow.
    slash[1] = '\0';
    std::snprintf(out, size, "%s%s", exe, user_file_name);
}

}  // namespace

bool pad_line_is_row(const char* line, size_t length) {
    const char* end = trim_end(line, line + length);
    const char* p = skip_spaces(line, end);
    return p < end && *p != '#';
}

bool parse_pad_row(const char* line, size_t length, pad_row* row) {
    // Zeroing gives guid and name their terminators and sets platform to any, face to none and
    // binding_count to 0. A row that fails later may be left partly filled.
    std::memset(row, 0, sizeof(*row));
    if (length > pad_max_line || !pad_line_is_row(line, length)) return false;
    const char* end = trim_end(line, line + length);
    const char* p = skip_spaces(line, end);
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (comma == nullptr) return false;
    const size_t guid_length = static_cast<size_t>(comma - p);
    if (same_text(p, guid_length, "xinput")) {
        // The row for every XInput pad: it names no device of its own.
        std::snprintf(row->guid, sizeof(row->guid), "xinput");
    } else {
        if (guid_length != pad_guid_size - 1) return false;
        for (size_t i = 0; i < guid_length; ++i) {
            if (!is_hex(p[i])) return false;
            row->guid[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
        }
    }
    const char* name = comma + 1;
    const char* name_end = static_cast<const char*>(std::memchr(name, ',', static_cast<size_t>(end - name)));
    if (name_end == nullptr) name_end = end;
    if (name_end == name) return false;
    const size_t name_length = static_cast<size_t>(name_end - name);
    // A longer name keeps its first 63 bytes; the last byte stays the zero from the memset.
    const size_t kept = name_length < pad_row_name_size - 1 ? name_length : pad_row_name_size - 1;
    for (size_t i = 0; i < kept; ++i) {
        // A control character in a name would reach the screen and the report as it stands.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        row->name[i] = c < 0x20 || c == 0x7F ? '?' : name[i];
    }
    // field stands on a comma at the start of each turn, or at the end when nothing follows the
    // name. Empty fields, as after a trailing comma, are passed over, but one bad field refuses
    // the whole row.
    for (const char* field = name_end; field < end;) {
        ++field;  // past the comma
        const char* field_end = static_cast<const char*>(std::memchr(field, ',', static_cast<size_t>(end - field)));
        if (field_end == nullptr) field_end = end;
        const char* f = skip_spaces(field, field_end);
        if (f < field_end && !parse_field(f, trim_end(f, field_end), row)) return false;
        field = field_end;
    }
    return true;
}

// Low byte first: vendor 0x1234 and product 0xABCD give "0300000034120000cdab000000000000". The
// digits come out in lower case, as guid_matches needs.
void windows_pad_guid(uint16_t vendor_id, uint16_t product_id, char (&out)[pad_guid_size]) {
    std::snprintf(out, sizeof(out), "03000000%02x%02x0000%02x%02x000000000000", vendor_id & 0xFF, vendor_id >> 8,
                  product_id & 0xFF, product_id >> 8);
}

uint16_t pad_name_crc(const char* name) {
    // CRC-16 (polynomial 0x8005, reflected, initial value 0) over the name's bytes.
    uint16_t crc = 0;
    // Read as unsigned bytes, since a sign-extended one would flip the upper half of the CRC. The
    // single byte 0x01 gives 0xC0C1, and an empty name gives 0.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        crc = static_cast<uint16_t>(crc ^ *p);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

void add_user_pad_rows(user_pad_rows* rows, const char* text, size_t length, int* read, int* skipped) {
    *read = 0;
    *skipped = 0;
    if (std::memchr(text, '\0', length) != nullptr) {
        *skipped = 1;
        ++rows->skipped;
        return;
    }
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* line_end = nl != nullptr ? nl : end;
        const size_t line_length = static_cast<size_t>(line_end - line);
        if (pad_line_is_row(line, line_length)) {
            pad_row row;
            // The parsed row serves only as a check and is dropped; the line's text is what is
            // kept.
            if (parse_pad_row(line, line_length, &row)) {
                append_line(rows, line, static_cast<size_t>(trim_end(line, line_end) - line));
                ++*read;
            } else {
                ++*skipped;
            }
        }
        line = nl != nullptr ? nl + 1 : end;
    }
    // *read and *skipped count this text alone, while the totals in rows add up over the sources.
    rows->read += *read;
    rows->skipped += *skipped;
}

// Resetting the record clears the dangling pointer and the counts, so it can be filled again or
// freed twice without effect.
void free_user_pad_rows(user_pad_rows* rows) {
    std::free(rows->text);
    *rows = user_pad_rows{};
}

void load_user_pad_rows(user_pad_rows* rows) {
    if (!take_user_file(rows, user_file_name)) {
        char beside[MAX_PATH + sizeof(user_file_name)];
        file_beside_exe(beside, sizeof(beside));
        if (beside[0] != '\0') take_user_file(rows, beside);
    }
    // Read after the file on purpose of order: find_in lets the last user row win, so a row from
    // the variable overrides one from the file for the same GUID.
    const char* env = std::getenv(user_env_name);
    if (env == nullptr || env[0] == '\0') return;
    const size_t length = std::strlen(env);
    take_user_text(rows, user_env_name, env, length, length > pad_user_text_max);
}

bool find_pad_row(const user_pad_rows* user, const char* guid, const char* device_name, pad_row* row) {
    if (guid == nullptr || std::strlen(guid) != pad_guid_size - 1) return false;
    // A device without a name is compared as "", whose CRC is 0.
    const char* name = device_name != nullptr ? device_name : "";
    // The user's text is searched to its end, the built-in text only to its first match. A fitting
    // user row hides the built-in ones entirely.
    if (user != nullptr && user->text != nullptr && find_in(user->text, user->size, guid, name, false, row)) {
        return true;
    }
    return find_in(pad_builtin_rows, pad_builtin_rows_size, guid, name, true, row);
}

pad_kind pad_kind_of(uint16_t vendor_id, uint16_t product_id) {
    char key[11];
    // Two groups of four digits, each with a space after it, make 10 characters and the terminator
    // the eleventh. The line must begin with exactly these.
    std::snprintf(key, sizeof(key), "%04x %04x ", vendor_id, product_id);
    const char* end = pad_builtin_kinds + pad_builtin_kinds_size;
    for (const char* line = pad_builtin_kinds; line < end;) {
        const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* line_end = nl != nullptr ? nl : end;
        if (line_end - line > 10 && std::memcmp(line, key, 10) == 0) {
            const char* type = line + 10;
            const size_t length = static_cast<size_t>(line_end - type);
            // Types are matched by how they begin, so longer names that start with one of these
            // words share its kind.
            const auto starts = [&](const char* prefix) {
                const size_t n = std::strlen(prefix);
                return length >= n && std::memcmp(type, prefix, n) == 0;
            };
            if (starts("PS3")) return pad_kind::ps3;
            if (starts("PS4") || starts("XInputPS4")) return pad_kind::ps4;
            if (starts("PS5")) return pad_kind::ps5;
            if (starts("SwitchPro") || starts("Switch2Pro") || starts("SwitchJoyCon") || starts("SwitchInputOnly") ||
                starts("Switch2InputOnly")) {
                return pad_kind::nintendo;
            }
            // Listed, but with a type that changes no printed name; unknown is kept for IDs the
            // table does not hold.
            return pad_kind::other;
        }
        line = nl != nullptr ? nl + 1 : end;
    }
    return pad_kind::unknown;
}
