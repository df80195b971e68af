// The community controller database's rows: what a line says, the GUID a device is known by,
// the rows built into the program and the user's own, and a device's kind by its IDs.
#pragma once

#include <cstddef>
#include <cstdint>

// The fields a row can bind, in the order the printed-name table lists them.
enum class pad_field : uint8_t {
    a = 0,
    b,
    x,
    y,
    back,
    guide,
    start,
    leftshoulder,
    rightshoulder,
    lefttrigger,
    righttrigger,
    leftstick,
    rightstick,
    touchpad,
    misc1,
    misc2,
    misc3,
    misc4,
    misc5,
    misc6,
    dpup,
    dpdown,
    dpleft,
    dpright,
    leftx,
    lefty,
    rightx,
    righty,
    paddle1,
    paddle2,
    paddle3,
    paddle4,
    count
};
constexpr int pad_field_count = static_cast<int>(pad_field::count);

// Where a field reads from, in the device's own numbering: bN, aN (whole, or the +/- half,
// `~` inverted) or hN.M (M the direction mask: 1 up, 2 right, 4 down, 8 left).
struct pad_input {
    char type;  // 'b', 'a' or 'h'
    uint8_t index;
    uint8_t hat_mask;
    int8_t half;  // -1, +1 for one half of an axis, 0 for the whole
    uint8_t inverted;
};

struct pad_binding {
    pad_field field;
    int8_t field_half;  // "+leftx": the field's positive half only; 0 for the whole field
    pad_input input;
};

enum class pad_face : uint8_t { none = 0, xbox, sony, nintendo, gamecube };
enum class pad_platform : uint8_t { any = 0, windows, other };

constexpr int pad_guid_size = 33;      // 32 hex digits and the terminator
constexpr int pad_row_name_size = 64;  // terminator included; a longer name is cut
constexpr int pad_max_bindings = 48;   // a real row has about 25
constexpr size_t pad_max_line = 1024;  // a real row is about 300 characters

struct pad_row {
    char guid[pad_guid_size];  // lower case
    char name[pad_row_name_size];
    pad_binding bindings[pad_max_bindings];
    int binding_count;
    pad_face face;  // none: the row has no face field
    pad_platform platform;
    uint8_t has_crc;
    uint16_t crc;
};

// One line of the database read into `row`. False for a line that is no row or a row that is
// malformed: a GUID that is not 32 hex digits, no name, a field whose value does not parse,
// more bindings than a row holds, a line over pad_max_line. Comments and blank lines are no
// rows either; pad_line_is_row tells them apart from a bad row. Fields the program has no use
// for (hint:, sdk>=:, ...) are passed over.
bool parse_pad_row(const char* line, size_t length, pad_row* row);
bool pad_line_is_row(const char* line, size_t length);

// The GUID the database's Windows rows give a USB or Bluetooth device: bus 0x0003, then vendor
// and product as little-endian 16-bit words each followed by a zero word, then zeros.
void windows_pad_guid(uint16_t vendor_id, uint16_t product_id, char (&out)[pad_guid_size]);
// The 16-bit CRC a row's crc: field is compared with, of the device's name.
uint16_t pad_name_crc(const char* name);

// The user's own rows: the ones that parsed, kept as text, one a line. A plain record that
// starts zeroed; free_user_pad_rows gives its memory back.
struct user_pad_rows {
    char* text;
    uint32_t size;
    int32_t read;     // lines that were rows and parsed, over every source
    int32_t skipped;  // rows refused: malformed, over-long, binary
};
// A file or an environment variable's text larger than this is refused whole.
constexpr size_t pad_user_text_max = 1u << 20;

// Takes the rows of `text` (any line ending), appending the ones that parse to `rows`;
// returns how many lines were read and skipped through *read and *skipped. Text with a NUL
// byte is binary: refused whole, counted as one skipped.
void add_user_pad_rows(user_pad_rows* rows, const char* text, size_t length, int* read, int* skipped);
void free_user_pad_rows(user_pad_rows* rows);
// The user's gamecontrollerdb.txt in the working directory, else beside the exe, then the
// SDL_GAMECONTROLLERCONFIG environment variable; one stdout line for each that is there.
void load_user_pad_rows(user_pad_rows* rows);

// The row for `guid` on Windows: the user's first, then the built-in ones. A row with crc:
// matches only a device whose name has that CRC; a row for another platform never matches.
bool find_pad_row(const user_pad_rows* user, const char* guid, const char* device_name, pad_row* row);

// A controller's kind by its USB IDs, as far as its printed names depend on it, from the table
// built in; unknown for one it does not list.
enum class pad_kind : uint8_t { unknown = 0, ps3, ps4, ps5, nintendo, other };
pad_kind pad_kind_of(uint16_t vendor_id, uint16_t product_id);

// The built-in tables, generated from third_party/ at build time.
extern const char pad_builtin_rows[];
extern const size_t pad_builtin_rows_size;
extern const char pad_builtin_kinds[];
extern const size_t pad_builtin_kinds_size;
