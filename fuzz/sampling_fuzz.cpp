// coverage: src/app/controller.cpp src/app/sampling.cpp src/input/device_list.cpp src/input/hid_reports.cpp
// coverage: src/input/hid_rows.cpp src/input/hid_rules.cpp src/input/xinput_rows.cpp src/input/xinput_binding.cpp
// coverage: src/input/report_rate.cpp src/mapping/mapping_table.cpp src/input/controller_list.cpp
// coverage: src/input/controller_scan.cpp src/input/device_identity.cpp src/mapping/kept_mappings.cpp
// coverage: src/input/hotplug.cpp src/input/hid_controls.cpp src/input/rest_return.cpp
// Arbitrary report descriptors and arbitrary RAWINPUT packets through discovery and
// sample_input on winsim. The packets mix what winsim itself would deliver for the device with
// hand-made ones whose dwSize, dwSizeHid and dwCount say anything at all, aimed at the chosen
// device so that they get past the device check. Inputs may also install XInput libraries (with
// what they say of a pad's kind, battery and guide button) and play sequences of pad states (connected or not, late or at once), and let the clock run
// between events so that the report-rate readout counts, names and forgets rates. Further
// devices with names, paths, IDs and strings from the input are listed, named, marked and
// chosen among; mappings are added, swapped, kept and restored along the way. Nothing may
// crash or trip a sanitizer, and the state must stay within its bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/controller.h"
#include "app/controller_names.h"
#include "app/sampling.h"
#include "input/controller_scan.h"
#include "input/device_identity.h"
#include "input/hid_reports.h"
#include "input/hid_rows.h"
#include "input/hotplug.h"
#include "input/report_rate.h"
#include "platform/counter_clock.h"
#include "input/xinput_binding.h"
#include "mapping/kept_mappings.h"
#include "mapping/mapping_table.h"
#include "winsim/control.h"

namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::vector<unsigned char> chunk(size_t n) {
        const size_t take = n < size - at ? n : size - at;
        std::vector<unsigned char> out(data + at, data + at + take);
        at += take;
        return out;
    }
};

monitor_state* fuzz_state = nullptr;

LRESULT CALLBACK fuzz_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INPUT && fuzz_state != nullptr) {
        sample_input(fuzz_state, reinterpret_cast<HRAWINPUT>(lparam));
        DefWindowProcW(hwnd, msg, wparam, lparam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

HWND open_window() {
    WNDCLASSEXW wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = fuzz_proc;
    wc.hInstance = winsim::module_instance();
    wc.lpszClassName = L"SamplingFuzz";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, L"SamplingFuzz", L"fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                winsim::module_instance(), nullptr);
    RAWINPUTDEVICE rid[2] = {{0x01, 0x04, RIDEV_INPUTSINK, hwnd}, {0x01, 0x05, RIDEV_INPUTSINK, hwnd}};
    RegisterRawInputDevices(rid, 2, sizeof(RAWINPUTDEVICE));
    return hwnd;
}

std::vector<unsigned char> packet_for(HANDLE device, DWORD size_field, DWORD size_hid, DWORD count,
                                      const std::vector<unsigned char>& payload) {
    RAWINPUTHEADER header;
    std::memset(&header, 0, sizeof(header));
    header.dwType = RIM_TYPEHID;
    header.dwSize = size_field;
    header.hDevice = device;
    std::vector<unsigned char> p(sizeof(header) + 2 * sizeof(DWORD));
    std::memcpy(p.data(), &header, sizeof(header));
    std::memcpy(p.data() + sizeof(header), &size_hid, sizeof(size_hid));
    std::memcpy(p.data() + sizeof(header) + sizeof(size_hid), &count, sizeof(count));
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

void check_bounds(const monitor_state& st) {
    if (st.input_count < 0 || st.input_count > max_inputs) std::abort();
    if (std::strlen(st.input_state_text) != static_cast<size_t>(st.input_count)) std::abort();
    for (int i = 0; i < st.input_count; ++i) {
        const char c = st.input_state_text[i];
        if (c != '0' && c != '1') std::abort();
    }
}

XINPUT_GAMEPAD pad_from(reader& in) {
    XINPUT_GAMEPAD pad;
    std::memset(&pad, 0, sizeof(pad));
    pad.wButtons = static_cast<WORD>(in.byte() | in.byte() << 8);
    pad.bLeftTrigger = in.byte();
    pad.bRightTrigger = in.byte();
    pad.sThumbLX = static_cast<SHORT>(in.byte() | in.byte() << 8);
    pad.sThumbLY = static_cast<SHORT>(in.byte() | in.byte() << 8);
    pad.sThumbRX = static_cast<SHORT>(in.byte() | in.byte() << 8);
    pad.sThumbRY = static_cast<SHORT>(in.byte() | in.byte() << 8);
    return pad;
}

// The readout as the view takes it: the counts, the named rate, the line and the limit.
void read_rates(monitor_state& st) {
    // As before each frame: the steadiness moves on, then the readout is read.
    look_at_report_rate(&st.report_rate);
    const report_rate_summary summary = read_report_rate(&st.report_rate);
    char line[96];
    format_report_rate(line, sizeof(line), summary);
    if (std::strlen(line) >= sizeof(line)) std::abort();
    const int32_t hz = limiting_report_hz(summary);
    if (hz < 0) std::abort();
    if (summary.standard_hz != 0 && nearest_standard_rate(static_cast<uint32_t>(summary.standard_hz)) == 0) {
        std::abort();
    }
    report_rate_moving(&st.report_rate, summary.reports == 0, counter_ticks());
    report_rate_moving(&st.report_rate, summary.reports != 0, counter_ticks());
}

std::string text_from(reader& in) {
    std::vector<unsigned char> raw = in.chunk(in.byte() % 200);
    return std::string(raw.begin(), raw.end());
}

std::wstring wide_from(reader& in) {
    const std::vector<unsigned char> raw = in.chunk(in.byte() % 160);
    std::wstring out;
    for (size_t k = 0; k + 1 < raw.size(); k += 2) {
        const wchar_t c = static_cast<wchar_t>(raw[k] | raw[k + 1] << 8);
        if (c != 0) out.push_back(c);
    }
    return out;
}

// Devices beside the first, each with what the input says of its path, IDs and strings: an
// "IG_" path, a known virtual pad's IDs, no product string, a path too long to keep.
void add_listed_devices(reader& in, const std::vector<unsigned char>& descriptor) {
    const int extra = in.byte() % 4;
    for (int k = 0; k < extra; ++k) {
        const uint8_t how = in.byte();
        const DWORD vendor = static_cast<DWORD>(in.byte() | in.byte() << 8);
        const DWORD product_id = static_cast<DWORD>(in.byte() | in.byte() << 8);
        std::string path = (how & 1) ? winsim::hid_interface_path(vendor, product_id, (how & 2) ? "&IG_00" : "")
                                     : text_from(in);
        if (how & 4) path += std::string(300, 'x');
        const std::wstring product = wide_from(in);
        const std::wstring maker = wide_from(in);
        const std::vector<unsigned char> gamepad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01,
                                                    0x29, 0x08, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,
                                                    0x81, 0x02, 0xC0};
        winsim::add_hid_device((how & 8) ? descriptor : gamepad, path.c_str(), vendor, product_id,
                               (how & 16) ? nullptr : product.c_str(), (how & 32) ? nullptr : maker.c_str());
    }
}

bool find_identity(void* context, const char* path, device_identity* out) {
    const device_identity* known = find_known_identity(*static_cast<const identity_cache*>(context), path);
    if (known == nullptr) return false;
    *out = *known;
    return true;
}

bool is_listed(const void* context, const char* path) {
    const controller_list& list = *static_cast<const controller_list*>(context);
    for (int k = 0; k < list.count; ++k) {
        if (std::strcmp(list.entries[k].id.path, path) == 0) return true;
    }
    return false;
}

// The list as the menu shows it, every way round it, and each entry found again by its id.
void walk_controller_list(const controller_list& list) {
    if (list.count < 0 || list.count > max_controllers) std::abort();
    char label[controller_name_size * 2 + 64];
    for (int k = 0; k < list.count; ++k) {
        const controller_entry& e = list.entries[k];
        format_controller_label(e, label, sizeof(label));
        if (std::strlen(label) >= sizeof(label) || std::strlen(e.name) >= sizeof(e.name)) std::abort();
        if (names_a_controller(e.id) && find_controller(list, e.id) < 0) std::abort();
        for (int k2 = 0; k2 < list.count; ++k2) same_hardware_id(e.id.path, list.entries[k2].id.path);
    }
    for (int from = -1; from < list.count; ++from) {
        const int next = step_controller(list, from, 1);
        const int previous = step_controller(list, from, -1);
        if (list.count == 0 ? (next != -1 || previous != -1) : (next < 0 || next >= list.count || previous < 0)) {
            std::abort();
        }
    }
}

// The mapping table as the mapping window's buttons and the controller switches change it.
void change_mappings(monitor_state& st, reader& in, kept_mappings* kept, const controller_list& list) {
    const uint8_t what = in.byte();
    const int32_t a = static_cast<int32_t>(in.byte() % 68) - 2;
    const int32_t b = static_cast<int32_t>(in.byte() % 68) - 2;
    switch (what % 6) {
        case 0:
            append_duplicate_mapping(&st, a, b);
            break;
        case 1:
            // As the mapping window does: the rows chosen on the tiles swap, and the list notes it.
            swap_input_codes(&st, a, b);
            if (a >= 0 && b >= 0 && a < st.input_count && b < st.input_count) note_swap(&st.mapping, st.inputs, a, b);
            break;
        case 5:
            // The list's selected line goes, or none (no selection is -1).
            remove_mapping(&st.mapping, st.inputs, st.input_count, b, st.input_source != input_source::xinput);
            break;
        case 2:
            st.mapping.mappings_enabled = static_cast<uint8_t>(!st.mapping.mappings_enabled);
            break;
        case 3:
        case 4: {
            // A listed controller, or one of many more than the store holds: the least used goes.
            char path[16];
            std::snprintf(path, sizeof(path), "%d", b);
            const controller_id id = list.count > 0 && (what & 8) == 0
                                         ? list.entries[static_cast<uint8_t>(a + 2) % list.count].id
                                         : hid_controller_id(path);
            if (what % 6 == 3) {
                keep_mappings(kept, id, st.mapping, st.inputs, st.input_count);
            } else {
                restore_mappings(*kept, id, &st.mapping, st.inputs, st.input_count);
            }
            break;
        }
    }
    if (st.mapping.mapping_count < 0 || st.mapping.mapping_count > max_mappings) std::abort();
    if (st.mapping.swap_count < 0 || st.mapping.swap_count > max_mappings) std::abort();
    static char lines[2 * max_mappings][mapping_line_size];
    const int n = mapping_lines(st.mapping, lines, 2 * max_mappings);
    if (n < 0 || n > 2 * max_mappings) std::abort();
    for (int k = 0; k < n; ++k) {
        if (std::strlen(lines[k]) >= mapping_line_size) std::abort();
    }
}

// What the analysis and the device line show of a pad: its kind, battery and guide button.
void read_pad_texts(monitor_state& st) {
    note_xinput_guide(&st);
    char text[256];
    format_xinput_pad_info(st.controller.xinput_pad, text, sizeof(text));
    if (std::strlen(text) >= sizeof(text)) std::abort();
    format_xinput_guide(st.controller.xinput_pad, text, sizeof(text));
    if (std::strlen(text) >= sizeof(text)) std::abort();
    static char layout[4096];
    format_controller_layout_lines(&st, layout, sizeof(layout));
    if (std::strlen(layout) >= sizeof(layout)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    winsim::reset();
    static monitor_state st;
    std::memset(&st, 0, sizeof(st));
    reader in{data, size};

    // Flags: wrap the descriptor in a gamepad application collection (so that discovery takes
    // it far more often than chance would), and enable a few mappings.
    const uint8_t flags = in.byte();
    std::vector<unsigned char> descriptor;
    if (flags & 1) descriptor = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01};
    const size_t low = in.byte();
    const size_t length = low | static_cast<size_t>(in.byte()) << 8;
    const std::vector<unsigned char> body = in.chunk(length);
    descriptor.insert(descriptor.end(), body.begin(), body.end());
    if (flags & 1) descriptor.push_back(0xC0);

    // XInput: which of the libraries is there, with which entry points, and pad 0 connected
    // from the start (then discovery takes it).
    if (flags & 4) {
        const uint8_t libraries = in.byte();
        const char* names[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
        for (int k = 0; k < 3; ++k) {
            if (libraries & (1 << k)) {
                winsim::install_xinput(names[k], (libraries & (8 << k)) == 0, (libraries & (64 << k)) == 0);
            }
        }
        winsim::set_pad(0, (flags & 8) == 0, pad_from(in));
        // What the library says of the pad beside its state: which of those answers it has, and
        // the pad's kind, flags and battery as any pad may report them.
        if (flags & 32) {
            const uint8_t extras = in.byte();
            for (int k = 0; k < 3; ++k) {
                if (libraries & (1 << k)) {
                    winsim::install_xinput_extras(names[k], (extras & 1) == 0, (extras & 2) == 0, (extras & 4) == 0);
                }
            }
            const BYTE subtype = in.byte();
            const WORD pad_flags = static_cast<WORD>(in.byte() | in.byte() << 8);
            winsim::set_pad_capabilities(0, subtype, pad_flags);
            const DWORD answer = (extras & 8) ? ERROR_DEVICE_NOT_CONNECTED : ERROR_SUCCESS;
            winsim::set_pad_battery(0, answer, in.byte(), in.byte());
        }
    }

    fuzz_state = &st;
    HWND hwnd = open_window();
    const std::vector<HANDLE> devices = winsim::add_hid_device(descriptor, "fuzz pad");
    static kept_mappings kept;
    std::memset(&kept, 0, sizeof(kept));
    static controller_list list;
    std::memset(&list, 0, sizeof(list));
    const bool listing = (flags & 16) != 0;
    if (listing) add_listed_devices(in, descriptor);
    discover_controller(&st);
    check_bounds(st);
    if (listing) {
        // Every controller listed, then one of them chosen and taken by discovery again.
        scan_controllers(&list, st.xinput_get_state);
        walk_controller_list(list);
        // Each device then says who it is, as the device thread asks it: the entries are named
        // by that, the list is scanned again with what is known, and those no longer listed go.
        static identity_cache identities;
        std::memset(&identities, 0, sizeof(identities));
        const int strangers = in.byte() % (max_known_identities + 4);
        for (int k = 0; k < strangers; ++k) {
            char path[24];
            std::snprintf(path, sizeof(path), "gone %d", k);
            keep_identity(&identities, path, device_identity{});
        }
        for (int k = 0; k < list.count; ++k) {
            if (list.entries[k].id.source != input_source::hid) continue;
            char path[device_name_size];
            std::snprintf(path, sizeof(path), "%s", list.entries[k].id.path);
            device_identity identity;
            read_device_identity(path, &identity);
            keep_identity(&identities, path, identity);
            fill_in_identity(&list, path, identity, nullptr);
        }
        walk_controller_list(list);
        const identity_lookup lookup = {find_identity, &identities};
        scan_controllers(&list, st.xinput_get_state, nullptr, lookup);
        walk_controller_list(list);
        forget_unlisted_identities(&identities, is_listed, &list);
        if (identities.count < 0 || identities.count > max_known_identities) std::abort();
        // A look after a device change, as the frame timer makes it.
        hotplug_state hotplug;
        std::memset(&hotplug, 0, sizeof(hotplug));
        note_device_change(&hotplug, GIDC_ARRIVAL, devices.empty() ? nullptr : devices[0], true, GetTickCount());
        const controller_facts facts = {(flags & 64) == 0, st.input_source == input_source::xinput,
                                        st.xinput_get_state, st.xinput_user};
        for (int look = 0; look < 3; ++look) {
            bool last_look = false;
            winsim::advance_us(1000u * (in.byte() * 20u));
            if (!hotplug_look_due(&hotplug, GetTickCount(), &last_look)) continue;
            if (look_at_devices(&hotplug, facts, last_look, GetTickCount()) == hotplug_finding::controller_seen) {
                controller_taken(&hotplug);
            }
            if (last_look) end_hotplug_looks(&hotplug);
        }
        // More controllers' mappings kept than the store holds: the least used make room.
        const int kept_sets = in.byte() % (max_controllers + 4);
        for (int k = 0; k < kept_sets; ++k) {
            char path[16];
            std::snprintf(path, sizeof(path), "kept %d", k);
            keep_mappings(&kept, hid_controller_id(path), st.mapping, st.inputs, st.input_count);
        }
        if (list.count > 0) {
            // The swaps made on the rows go with them to the controller taken, if it has the same rows.
            static input_entry was[max_inputs];
            std::memcpy(was, st.inputs, sizeof(was));
            const int was_count = st.input_count;
            if (was_count > 1 && (in.byte() & 1)) std::swap(was[0].code, was[1].code);
            st.choice.chosen = list.entries[in.byte() % list.count].id;
            rediscover_controller(&st);
            carry_swapped_codes(was, was_count, st.inputs, st.input_count);
            check_bounds(st);
        }
    }
    init_mapping(&st.mapping);
    if (flags & 2) {
        // Rows written directly, out-of-range ends included: the table must cope with any.
        for (int k = 0; k < 4; ++k) {
            mapping_entry& m = st.mapping.mappings[k];
            m.source = static_cast<int32_t>(in.byte() % 68) - 2;
            m.target = static_cast<int32_t>(in.byte() % 68) - 2;
            m.type = (in.byte() & 1) ? mapping_type::swap : mapping_type::duplicate;
            m.flags = in.byte() & mapping_flag_invert;
        }
        st.mapping.mapping_count = 4;
        st.mapping.mappings_enabled = 1;
    }
    const HANDLE device = devices.empty() ? nullptr : devices[0];

    for (int events = 0; events < 24 && !in.empty(); ++events) {
        switch (in.byte() % 8) {
            case 0: {
                // What winsim makes of reports sent by the device: well-formed packets.
                const uint8_t reports = static_cast<uint8_t>(in.byte() % 9);
                std::vector<std::vector<unsigned char>> batch;
                for (uint8_t r = 0; r < reports; ++r) batch.push_back(in.chunk(in.byte() % 64));
                // The first is also what the device answers when asked for its current report, which
                // counts only until a report has come.
                const size_t length = st.hid_caps.InputReportByteLength;
                if (!batch.empty() && length > 0 && st.report_rate.reports.written == 0) {
                    std::vector<unsigned char> current(batch[0]);
                    current.resize(length);
                    take_current_report(st.preparsed_data, st.inputs, st.input_count, &st.controller.battery,
                                        current.data(), static_cast<ULONG>(length));
                }
                if (device != nullptr) winsim::send_reports(device, batch);
                break;
            }
            case 1: {
                // A packet from the chosen device whose own counts may say anything.
                const DWORD size_field = in.word();
                const DWORD size_hid = in.word();
                const DWORD count = in.word();
                winsim::send_raw_packet(packet_for(st.device_handle, size_field, size_hid, count, in.chunk(in.byte())));
                break;
            }
            case 2:
                winsim::send_raw_packet(in.chunk(in.byte()));
                break;
            case 3: {
                // A pad state now or later, or a pad that comes and goes; then the frame timer's poll.
                const uint8_t how = in.byte();
                const DWORD user = how & 3;
                const XINPUT_GAMEPAD pad = pad_from(in);
                if (how & 4) {
                    winsim::set_pad_later(user, pad, in.byte());
                } else {
                    winsim::set_pad(user, (how & 8) == 0, pad);
                }
                poll_xinput_pad(&st);
                read_pad_texts(st);
                break;
            }
            case 4: {
                // Time passes, up to two seconds: rates are counted, named after a steady
                // second, and fall to nothing, and the frame timer polls the pad.
                winsim::advance_us(in.word() % 2000000u);
                poll_xinput_pad(&st);
                read_rates(st);
                poll_xinput_pad_on_tick(&st);
                xinput_pad_needs_frame_ticks(&st);
                break;
            }
            case 5: {
                // A steady train: up to 2040 reports, one a WM_INPUT, `gap` apart on the clock,
                // each alike or each with its first byte flipped (a pad that repeats itself, or
                // one whose every report differs), with a look at the readout now and then.
                const uint32_t reports = 8u * in.byte();
                const uint32_t gap_us = 50u + in.word() % 20000u;
                const bool alike = (in.byte() & 1) != 0;
                std::vector<unsigned char> report = in.chunk(in.byte() % 64);
                if (report.empty()) report.push_back(0);
                for (uint32_t r = 0; r < reports && device != nullptr; ++r) {
                    if (!alike) report[0] = static_cast<unsigned char>(report[0] ^ 0x01);
                    winsim::send_report(device, report);
                    winsim::pump();
                    winsim::advance_us(gap_us);
                    if (r % 64 == 63) read_rates(st);
                }
                read_rates(st);
                break;
            }
            case 6:
                if (in.byte() & 1) reset_report_rate(&st.report_rate);
                read_rates(st);
                break;
            default:
                change_mappings(st, in, &kept, list);
                break;
        }
        winsim::pump();
        check_bounds(st);
    }

    if (hwnd != nullptr) DestroyWindow(hwnd);
    release_controller(&st);
    fuzz_state = nullptr;
    winsim::reset();
    return 0;
}
