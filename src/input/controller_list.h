// Every connected controller the program can read, as plain data: who each one is (so that a
// choice outlives a replug that reorders the devices), the name its device line gives it, and
// the marks that warn of one controller listed twice or of one that a program makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/input_table.h"
#include "input/pad_db.h"
#include "platform/win32.h"

// Four XInput users and a dozen HID collections: more than anyone plugs in at once.
constexpr int max_controllers = 16;
// The longest device line name: a maker and a product string, and the IDs.
constexpr int controller_name_size = device_name_size + 2 * device_string_size;  // terminator included

// Who a controller is across replugs: its XInput user, or its HID interface path. Windows gives
// a device back the same path on the same port, and a new raw-input handle each time.
struct controller_id {
    ::input_source source;        // none: no controller
    int32_t xinput_user;          // XInput: 0..3; 0 otherwise
    char path[device_name_size];  // HID: the interface path; empty otherwise
};

struct controller_entry {
    controller_id id;
    // What a HID device says of itself; identity_known only when it gave its product string.
    uint8_t identity_known;
    uint16_t vendor_id;
    uint16_t product_id;
    char name[controller_name_size];  // as the device line names it
    char layout[pad_row_name_size];   // the controller database's name for it; "" for none
    // Likely the same controller as another entry: an XInput pad and the HID side of an XInput
    // pad are both listed when both answer.
    uint8_t same_as_other;
    uint8_t looks_virtual;  // no product string, or the IDs of a known virtual-pad driver
};

// XInput users first, in user order, then the HID devices in raw-input list order.
struct controller_list {
    controller_entry entries[max_controllers];
    int32_t count;
};

controller_id xinput_controller_id(int32_t user);
controller_id hid_controller_id(const char* path);
bool same_controller_id(const controller_id& a, const controller_id& b);
// False for no controller, and for a HID device whose path did not fit: neither can be found
// again.
bool names_a_controller(const controller_id& id);

// Whether two HID interface paths have the same hardware ID (the part after "HID#" up to the
// next "#": "VID_045E&PID_0B13&IG_00", "&ColNN" included), whatever their instance. Windows gives
// a device back its path on the same port; on another port, or under Wine, whose instance
// counts the devices attached, the instance differs.
bool same_hardware_id(const char* a, const char* b);

// Appends an entry; false (and nothing changes) when the list is full.
bool add_controller(controller_list* list, const controller_entry& entry);
// The entry that is this controller, or -1.
int find_controller(const controller_list& list, const controller_id& id);
// The entry `step` places on from `current` (1 the next, -1 the previous), round the list; -1
// for an empty list. From no entry (-1), the next is the first and the previous the last.
int step_controller(const controller_list& list, int current, int step);

// Microsoft's convention for the HID side of an XInput pad: "IG_" in its interface path.
bool names_xinput_interface(const char* path);
// Whether the list holds such an interface.
bool lists_xinput_interface(const controller_list& list);
// The IDs of a driver that makes virtual pads (the drivers' own published IDs).
bool is_known_virtual_pad(uint16_t vendor_id, uint16_t product_id);
// Sets both marks on every entry from what the list holds.
void mark_controllers(controller_list* list);

// The name as the device line gives it: "XInput Controller (user N)", "<maker> <product> (VID
// 045E, PID 0B13)" (the maker left out when the product already starts with it), or the path
// for a device that did not tell its product. Always terminated.
void format_controller_name(::input_source source, int32_t xinput_user, bool identity_known, const char* manufacturer,
                            const char* product, uint16_t vendor_id, uint16_t product_id, const char* path, char* out,
                            size_t size);
// The entry as a menu item shows it: its name and its marks, each "&" doubled so that none
// becomes a mnemonic. Always terminated.
void format_controller_label(const controller_entry& entry, char* out, size_t size);
