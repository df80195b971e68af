#include "support/input_support.h"

#include <cstring>

#include "app/sampling.h"
#include "winsim/control.h"

namespace test_support {

descriptor_builder& descriptor_builder::unsigned_item(unsigned char prefix, uint32_t v) {
    if (v <= 0xFF) {
        out_.push_back(static_cast<unsigned char>(prefix | 1));
        out_.push_back(static_cast<unsigned char>(v));
    } else if (v <= 0xFFFF) {
        out_.push_back(static_cast<unsigned char>(prefix | 2));
        out_.push_back(static_cast<unsigned char>(v & 0xFF));
        out_.push_back(static_cast<unsigned char>(v >> 8));
    } else {
        out_.push_back(static_cast<unsigned char>(prefix | 3));
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    }
    return *this;
}

descriptor_builder& descriptor_builder::signed_item(unsigned char prefix, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    int size = 4;
    if (v >= -128 && v <= 127) {
        size = 1;
    } else if (v >= -32768 && v <= 32767) {
        size = 2;
    }
    out_.push_back(static_cast<unsigned char>(prefix | (size == 4 ? 3 : size)));
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
    return *this;
}

bytes synthetic_pad::descriptor() const {
    descriptor_builder d;
    d.application(0x01, app_usage);
    if (report_id != 0) d.report_id(report_id);
    if (buttons > 0) {
        d.usage_page(0x09).usage_min(1).usage_max(static_cast<uint32_t>(buttons)).logical(0, 1);
        d.report_size(1).report_count(static_cast<uint32_t>(buttons)).input(input_variable);
        if (buttons % 8 != 0) d.padding(static_cast<uint32_t>(8 - buttons % 8));
    }
    for (uint32_t axis : axes) {
        d.usage_page(0x01).usage(axis).logical(0, 255).report_size(8).report_count(1).input(input_variable);
    }
    if (hat) {
        d.usage_page(0x01).usage(0x39).logical(hat_min, hat_max).report_size(4).report_count(1).input(input_null_state);
        d.padding(4);
    }
    d.end_collection();
    return d.data();
}

bytes synthetic_pad::report(const std::vector<int>& pressed, const std::vector<int>& axis_values, int hat_value) const {
    bytes r;
    if (report_id != 0) r.push_back(static_cast<unsigned char>(report_id));
    const size_t buttons_at = r.size();
    r.resize(r.size() + static_cast<size_t>((buttons + 7) / 8), 0);
    for (int usage : pressed) {
        const int bit = usage - 1;
        r[buttons_at + static_cast<size_t>(bit / 8)] |= static_cast<unsigned char>(1u << (bit % 8));
    }
    for (size_t i = 0; i < axes.size(); ++i) {
        r.push_back(static_cast<unsigned char>(i < axis_values.size() ? axis_values[i] : 0x80));
    }
    if (hat) {
        const int v = hat_value < 0 ? hat_max + 1 : hat_value;
        r.push_back(static_cast<unsigned char>(v & 0x0F));
    }
    return r;
}

namespace {

monitor_state* window_state = nullptr;
int inputs_handled = 0;

LRESULT CALLBACK input_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_INPUT && window_state != nullptr) {
        sample_input(window_state, reinterpret_cast<HRAWINPUT>(lparam));
        ++inputs_handled;
        DefWindowProcW(hwnd, msg, wparam, lparam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

input_window::input_window(monitor_state* state) {
    window_state = state;
    WNDCLASSEXW wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = input_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"InputTestWindow";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, L"InputTestWindow", L"input test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    RAWINPUTDEVICE rid[2];
    for (int i = 0; i < 2; ++i) {
        rid[i].usUsagePage = 0x01;
        rid[i].usUsage = static_cast<USHORT>(4 + i);
        rid[i].dwFlags = RIDEV_INPUTSINK;
        rid[i].hwndTarget = hwnd_;
    }
    RegisterRawInputDevices(rid, 2, sizeof(RAWINPUTDEVICE));
}

input_window::~input_window() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    window_state = nullptr;
}

int input_window::deliver() {
    const int before = inputs_handled;
    winsim::pump();
    return inputs_handled - before;
}

std::string pad_path(DWORD product_id) { return winsim::hid_interface_path(0x1234, product_id); }

std::string row_names(const monitor_state& state) {
    std::string out;
    for (int i = 0; i < state.input_count && i < max_inputs; ++i) {
        if (!out.empty()) out += ' ';
        out += state.inputs[i].name;
    }
    return out;
}

std::string active_rows(const monitor_state& state) {
    std::string out;
    for (int i = 0; i < state.input_count && i < max_inputs; ++i) {
        if (state.inputs[i].state == 0) continue;
        if (!out.empty()) out += ' ';
        out += state.inputs[i].name;
    }
    return out;
}

int row_index(const monitor_state& state, const char* name) {
    for (int i = 0; i < state.input_count && i < max_inputs; ++i) {
        if (std::strcmp(state.inputs[i].name, name) == 0) return i;
    }
    return -1;
}

bytes raw_hid_packet(HANDLE device, DWORD size_hid, DWORD count, const bytes& payload, DWORD type) {
    RAWINPUTHEADER header;
    std::memset(&header, 0, sizeof(header));
    header.dwType = type;
    header.dwSize = static_cast<DWORD>(sizeof(RAWINPUTHEADER) + 8 + payload.size());
    header.hDevice = device;
    bytes p(sizeof(header) + 8);
    std::memcpy(p.data(), &header, sizeof(header));
    std::memcpy(p.data() + sizeof(header), &size_hid, 4);
    std::memcpy(p.data() + sizeof(header) + 4, &count, 4);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

void make_mapping_chain(monitor_state* state, int first, int steps) {
    init_mapping(&state->mapping);
    for (int k = 0; k < steps; ++k) append_duplicate_mapping(state, first + k, first + k + 1);
    state->mapping.mappings_enabled = 1;
}

int chain_reach(const monitor_state& state, int first, int steps) {
    int reached = 0;
    while (reached < steps && state.inputs[first + reached + 1].state == 1) ++reached;
    return reached;
}

}  // namespace test_support
