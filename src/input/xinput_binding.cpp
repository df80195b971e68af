#include "input/xinput_binding.h"

#include <cstdio>
#include <cstring>

namespace {

// Newest first: 1_4 ships with Windows 8 and later, 1_3 with the DirectX redistributable,
// 9_1_0 with Vista and later as a reduced fallback.
const char* const xinput_library_names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};

// GetProcAddress hands back a generic function pointer; going through void(*)() states that
// the real signature is known to us, not guessed by the compiler.
template <typename Fn>
Fn entry_point(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

constexpr int xinput_state_ex_ordinal = 100;
constexpr DWORD xinput_flag_gamepad = 0x00000001;
constexpr BYTE battery_devtype_gamepad = 0x00;
constexpr BYTE battery_type_disconnected = 0x00;
constexpr BYTE battery_type_wired = 0x01;
constexpr WORD xinput_caps_force_feedback = 0x0001;
constexpr WORD xinput_caps_wireless = 0x0002;
const char* const battery_levels[4] = {"empty", "low", "medium", "full"};

// The XINPUT_DEVSUBTYPE_* values XInput documents, as a person would call them.
const char* xinput_subtype_name(BYTE subtype) {
    switch (subtype) {
    case 0x01:
        return "Gamepad";
    case 0x02:
        return "Wheel";
    case 0x03:
        return "Arcade Stick";
    case 0x04:
        return "Flight Stick";
    case 0x05:
        return "Dance Pad";
    case 0x06:
    case 0x07:
    case 0x0B:
        return "Guitar";
    case 0x08:
        return "Drum Kit";
    case 0x13:
        return "Arcade Pad";
    default:
        return "Unknown subtype";
    }
}

}  // namespace

xinput_library load_xinput_library() {
    for (const char* name : xinput_library_names) {
        HMODULE module = LoadLibraryA(name);
        if (module == nullptr) continue;
        xinput_library library = {module, entry_point<xinput_get_state_fn>(module, "XInputGetState"),
                                  entry_point<xinput_set_state_fn>(module, "XInputSetState")};
        if (library.get_state != nullptr && library.set_state != nullptr) return library;
        // A library without both entry points is not a usable XInput; keep looking.
        FreeLibrary(module);
    }
    return xinput_library{nullptr, nullptr, nullptr};
}

xinput_extras load_xinput_extras(HMODULE module) {
    if (module == nullptr) return xinput_extras{nullptr, nullptr, nullptr};
    // Ordinal 100 has no name: GetProcAddress takes its number in place of one.
    return xinput_extras{entry_point<xinput_get_capabilities_fn>(module, "XInputGetCapabilities"),
                         entry_point<xinput_get_battery_fn>(module, "XInputGetBatteryInformation"),
                         entry_point<xinput_get_state_fn>(module, MAKEINTRESOURCEA(xinput_state_ex_ordinal))};
}

void read_xinput_pad_info(const xinput_extras& extras, DWORD user, xinput_pad_info* info) {
    info->caps_known = 0;
    info->battery_known = 0;
    if (extras.get_capabilities != nullptr) {
        XINPUT_CAPABILITIES caps;
        std::memset(&caps, 0, sizeof(caps));
        if (extras.get_capabilities(user, xinput_flag_gamepad, &caps) == ERROR_SUCCESS) {
            info->caps_known = 1;
            info->subtype = caps.SubType;
            info->flags = caps.Flags;
        }
    }
    if (extras.get_battery != nullptr) {
        XINPUT_BATTERY_INFORMATION battery;
        std::memset(&battery, 0, sizeof(battery));
        // Wine answers ERROR_NOT_SUPPORTED: no level is known, and none is shown.
        if (extras.get_battery(user, battery_devtype_gamepad, &battery) == ERROR_SUCCESS) {
            info->battery_known = 1;
            info->battery_type = battery.BatteryType;
            info->battery_level = battery.BatteryLevel;
        }
    }
}

bool read_xinput_guide(const xinput_extras& extras, DWORD user, xinput_pad_info* info) {
    if (extras.get_state_ex == nullptr) return false;
    XINPUT_STATE s;
    std::memset(&s, 0, sizeof(s));
    const xinput_pad_info before = *info;
    if (extras.get_state_ex(user, &s) != ERROR_SUCCESS) {
        info->guide_known = 0;
        info->guide_down = 0;
    } else {
        info->guide_known = 1;
        info->guide_down = (s.Gamepad.wButtons & xinput_guide_button) != 0 ? 1 : 0;
        if (info->guide_down) info->guide_seen = 1;
    }
    return before.guide_known != info->guide_known || before.guide_down != info->guide_down ||
           before.guide_seen != info->guide_seen;
}

void format_xinput_pad_info(const xinput_pad_info& info, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    size_t used = 0;
    const auto put = [&](const char* text) {
        const int n = std::snprintf(out + used, size - used, "%s", text);
        if (n > 0) used = used + static_cast<size_t>(n) < size ? used + static_cast<size_t>(n) : size - 1;
    };
    if (info.caps_known) {
        put(", ");
        put(xinput_subtype_name(info.subtype));
        if (info.flags & xinput_caps_wireless) put(", wireless");
        if (info.flags & xinput_caps_force_feedback) put(", force feedback");
    }
    // A wired pad has no battery; a disconnected one tells nothing.
    if (info.battery_known && info.battery_type != battery_type_wired &&
        info.battery_type != battery_type_disconnected) {
        put(" - Battery: ");
        put(info.battery_level <= 3 ? battery_levels[info.battery_level] : "unknown");
    }
}

void format_xinput_guide(const xinput_pad_info& info, char* out, size_t size) {
    if (size == 0) return;
    if (!info.guide_known) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, size, "guide: down=%s seen=%s", info.guide_down ? "yes" : "no", info.guide_seen ? "yes" : "no");
}

bool xinput_user_answers(xinput_get_state_fn get_state, DWORD user) {
    XINPUT_STATE scratch;
    std::memset(&scratch, 0, sizeof(scratch));
    return get_state(user, &scratch) == ERROR_SUCCESS;
}

int32_t first_answering_xinput_user(xinput_get_state_fn get_state) {
    if (get_state == nullptr) return -1;
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        if (xinput_user_answers(get_state, user)) return static_cast<int32_t>(user);
    }
    return -1;
}
