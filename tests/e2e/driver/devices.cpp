// The controllers as the platform sees them: the raw-input device list and its arrivals and
// removals, the HID reports themselves, what Wine's HID stack says of a device, and XInput.

#include "driver.h"

// MinGW's HID header declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e_support.h"

namespace {

struct hid_device_info {
    DWORD type;
    USHORT page;
    USHORT usage;
    std::string name;
};

std::vector<hid_device_info> list_devices() {
    std::vector<hid_device_info> out;
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0) return out;
    std::vector<RAWINPUTDEVICELIST> list(count);
    const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (got == static_cast<UINT>(-1)) return out;
    for (UINT i = 0; i < got; ++i) {
        hid_device_info d = {list[i].dwType, 0, 0, ""};
        RID_DEVICE_INFO info;
        std::memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        if (GetRawInputDeviceInfoA(list[i].hDevice, RIDI_DEVICEINFO, &info, &size) != static_cast<UINT>(-1) &&
            info.dwType == RIM_TYPEHID) {
            d.page = info.hid.usUsagePage;
            d.usage = info.hid.usUsage;
        }
        char name[512] = "";
        UINT chars = sizeof(name);
        GetRawInputDeviceInfoA(list[i].hDevice, RIDI_DEVICENAME, name, &chars);
        d.name = name;
        out.push_back(d);
    }
    return out;
}

// What Wine's HID stack says of a device: its strings and IDs, each line only where the
// device answers.
void print_hid_identity(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        std::printf("identity_error=%lu\n", static_cast<unsigned long>(GetLastError()));
        return;
    }
    HIDD_ATTRIBUTES a;
    std::memset(&a, 0, sizeof(a));
    a.Size = sizeof(a);
    if (HidD_GetAttributes(f, &a)) std::printf("vid=%04X\npid=%04X\n", a.VendorID, a.ProductID);
    WCHAR w[127] = {};
    char narrow[512];
    if (HidD_GetProductString(f, w, sizeof(w)) &&
        WideCharToMultiByte(CP_ACP, 0, w, -1, narrow, sizeof(narrow), nullptr, nullptr) > 0)
        std::printf("product=%s\n", narrow);
    std::memset(w, 0, sizeof(w));
    if (HidD_GetManufacturerString(f, w, sizeof(w)) &&
        WideCharToMultiByte(CP_ACP, 0, w, -1, narrow, sizeof(narrow), nullptr, nullptr) > 0)
        std::printf("manufacturer=%s\n", narrow);
    CloseHandle(f);
}

LRESULT CALLBACK watch_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// A hidden window registered with `flags` for joystick and gamepad raw input; null (with the
// error line written) when it cannot be had.
HWND open_watch_window(DWORD flags) {
    tool_window spec = {};
    spec.class_name = L"VdriverWatch";
    spec.title = L"watch";
    spec.proc = watch_proc;
    spec.width = 10;
    spec.height = 10;
    HWND hwnd = open_tool_window(spec);
    if (!hwnd || !register_pad_input(hwnd, flags)) {
        std::printf("error=cannot register raw input\n");
        return nullptr;
    }
    return hwnd;
}

// Messages for `hwnd` until `ms` have passed since `start`, each handed to `on_message`
// before it is dispatched; `every_100ms` runs between them about every 100 ms.
template <typename OnMessage, typename Every100ms>
void watch_messages(double start, int ms, OnMessage on_message, Every100ms every_100ms) {
    double next_check = start;
    MSG msg;
    while (now_ms() - start < ms) {
        if (now_ms() >= next_check) {
            next_check = now_ms() + 100;
            every_100ms();
        }
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        on_message(msg);
        DispatchMessageW(&msg);
    }
}

// What the platform says of a raw-input handle right now: the info call's result and
// the name, and whether the device list still holds the handle.
void describe_handle(HANDLE device) {
    RID_DEVICE_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    const UINT rc = GetRawInputDeviceInfoA(device, RIDI_DEVICEINFO, &info, &size);
    const DWORD err = rc == static_cast<UINT>(-1) ? GetLastError() : 0;
    char name[512] = "";
    UINT chars = sizeof(name);
    GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, name, &chars);
    bool listed = false;
    UINT count = 0;
    GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST));
    std::vector<RAWINPUTDEVICELIST> list(count + 8);
    UINT room = static_cast<UINT>(list.size());
    const UINT got = GetRawInputDeviceList(list.data(), &room, sizeof(RAWINPUTDEVICELIST));
    for (UINT i = 0; got != static_cast<UINT>(-1) && i < got; ++i) listed = listed || list[i].hDevice == device;
    std::printf(" info_rc=%d err=%lu usage=%u listed=%d name=%s", static_cast<int>(rc), static_cast<unsigned long>(err),
                info.hid.usUsage, listed ? 1 : 0, name);
}

void print_pad(const char* key, const pad_state& st) {
    std::printf("%s=buttons %04x lt %u rt %u lx %d ly %d rx %d ry %d\n", key, st.buttons, st.lt, st.rt, st.lx, st.ly,
                st.rx, st.ry);
}

}  // namespace

xinput_get_state_fn bind_xinput(HMODULE* lib) {
    *lib = LoadLibraryA("xinput1_4.dll");
    if (!*lib) *lib = LoadLibraryA("xinput1_3.dll");
    if (!*lib) {
        std::printf("error=no xinput library\n");
        return nullptr;
    }
    return reinterpret_cast<xinput_get_state_fn>(reinterpret_cast<void*>(GetProcAddress(*lib, "XInputGetState")));
}

int cmd_devices(const command_args&) {
    const std::vector<hid_device_info> devs = list_devices();
    std::printf("count=%u\n", static_cast<unsigned>(devs.size()));
    for (const hid_device_info& d : devs)
        std::printf("device=type %lu page %u usage %u name %s\n", static_cast<unsigned long>(d.type), d.page, d.usage,
                    d.name.c_str());
    return 0;
}

int cmd_waitdev(const command_args& args) {
    const int want = args.num(0);
    const double start = now_ms();
    const double end = start + args.num(1);
    for (;;) {
        for (const hid_device_info& d : list_devices())
            if (d.type == RIM_TYPEHID && d.page == 1 && d.usage == want) {
                std::printf("device=%s\nwaited_ms=%.0f\n", d.name.c_str(), now_ms() - start);
                print_hid_identity(d.name);
                return 0;
            }
        if (now_ms() > end) break;
        Sleep(100);
    }
    std::printf("error=no device of usage %d\n", want);
    return 1;
}

int cmd_rawwatch(const command_args& args) {
    const int ms = args.num(0);
    const bool quiet = args.has(1);
    HWND hwnd = open_watch_window(RIDEV_INPUTSINK);
    if (!hwnd) return 1;
    const double start = now_ms();
    long reports = 0;
    auto on_message = [&](const MSG& msg) {
        if (msg.message != WM_INPUT) return;
        HRAWINPUT raw = reinterpret_cast<HRAWINPUT>(msg.lParam);
        UINT size = 0;
        GetRawInputData(raw, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
        std::vector<unsigned char> buf(size);
        if (!size || GetRawInputData(raw, RID_INPUT, buf.data(), &size, sizeof(RAWINPUTHEADER)) != size) return;
        const RAWINPUT* ri = reinterpret_cast<const RAWINPUT*>(buf.data());
        if (ri->header.dwType != RIM_TYPEHID) return;
        reports += static_cast<long>(ri->data.hid.dwCount);
        if (quiet) return;
        std::printf("report t=%.1f n=%lu:", now_ms() - start, static_cast<unsigned long>(ri->data.hid.dwCount));
        for (DWORD b = 0; b < ri->data.hid.dwSizeHid * ri->data.hid.dwCount; ++b)
            std::printf(" %02x", ri->data.hid.bRawData[b]);
        std::printf("\n");
        std::fflush(stdout);
    };
    watch_messages(start, ms, on_message, [] {});
    std::printf("reports=%ld\n", reports);
    DestroyWindow(hwnd);
    return 0;
}

int cmd_devwatch(const command_args& args) {
    const int ms = args.num(0);
    HWND hwnd = open_watch_window(RIDEV_INPUTSINK | RIDEV_DEVNOTIFY);
    if (!hwnd) return 1;
    HMODULE lib = LoadLibraryA("xinput1_4.dll");
    typedef DWORD(WINAPI * get_state_fn)(DWORD, void*);
    get_state_fn get =
        lib ? reinterpret_cast<get_state_fn>(reinterpret_cast<void*>(GetProcAddress(lib, "XInputGetState"))) : nullptr;
    auto pads = [&] {
        int mask = 0;
        unsigned char st[16];
        for (DWORD user = 0; get && user < 4; ++user)
            if (get(user, st) == 0) mask |= 1 << user;
        return mask;
    };
    // The HID devices this process's raw-input list holds: a long-running process sees the list
    // as Wine last reread it, as the program does, not as a fresh process does.
    auto listed_hid = [] {
        UINT count = 0;
        if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0) return 0;
        std::vector<RAWINPUTDEVICELIST> list(count);
        const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
        int hid = 0;
        for (UINT i = 0; i < got && got != static_cast<UINT>(-1); ++i)
            if (list[i].dwType == RIM_TYPEHID) ++hid;
        return hid;
    };
    const double start = now_ms();
    int last_pads = pads();
    int last_listed = listed_hid();
    // The wall clock at the start, so that what follows can be set beside another process's times.
    FILETIME wall;
    GetSystemTimeAsFileTime(&wall);
    const unsigned long long since_1601 = (static_cast<unsigned long long>(wall.dwHighDateTime) << 32) | wall.dwLowDateTime;
    std::printf("start pads=%d listed=%d unix_ms=%llu\n", last_pads, last_listed,
                since_1601 / 10000ull - 11644473600000ull);
    std::fflush(stdout);
    std::vector<HANDLE> removed;  // watched until the platform forgets them
    auto every_100ms = [&] {
        const int p = pads();
        if (p != last_pads) {
            std::printf("t=%.0f pads=%d\n", now_ms() - start, p);
            std::fflush(stdout);
            last_pads = p;
        }
        const int listed = listed_hid();
        if (listed != last_listed) {
            std::printf("t=%.0f listed=%d\n", now_ms() - start, listed);
            std::fflush(stdout);
            last_listed = listed;
        }
        for (size_t i = 0; i < removed.size();) {
            RID_DEVICE_INFO info;
            std::memset(&info, 0, sizeof(info));
            info.cbSize = sizeof(info);
            UINT size = sizeof(info);
            if (GetRawInputDeviceInfoA(removed[i], RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1)) {
                std::printf("t=%.0f forgotten handle=%p err=%lu\n", now_ms() - start, removed[i],
                            static_cast<unsigned long>(GetLastError()));
                std::fflush(stdout);
                removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    };
    auto on_message = [&](const MSG& msg) {
        if (msg.message != WM_INPUT_DEVICE_CHANGE) return;
        HANDLE device = reinterpret_cast<HANDLE>(msg.lParam);
        std::printf("t=%.0f change=%s handle=%p pads=%d", now_ms() - start,
                    msg.wParam == GIDC_ARRIVAL   ? "arrival"
                    : msg.wParam == GIDC_REMOVAL ? "removal"
                                                 : "other",
                    device, pads());
        describe_handle(device);
        std::printf("\n");
        std::fflush(stdout);
        if (msg.wParam == GIDC_REMOVAL) removed.push_back(device);
    };
    watch_messages(start, ms, on_message, every_100ms);
    if (lib) FreeLibrary(lib);
    DestroyWindow(hwnd);
    return 0;
}

int cmd_xinput(const command_args& args) {
    // With a duration, keeps polling and prints user 0 each time it changes:
    // Wine's XInput learns a pad's state from the reports that follow its opening.
    const int watch_ms = args.num_or(0, 0);
    HMODULE lib = nullptr;
    const xinput_get_state_fn get = bind_xinput(&lib);
    if (!lib) return 1;
    int connected = 0;
    for (DWORD user = 0; get && user < 4; ++user) {
        pad_state st;
        std::memset(&st, 0, sizeof(st));
        if (get(user, &st) == 0) {
            ++connected;
            char key[16];
            std::snprintf(key, sizeof(key), "user%lu", static_cast<unsigned long>(user));
            print_pad(key, st);
        }
    }
    std::printf("connected=%d\n", connected);
    const double end = now_ms() + watch_ms;
    pad_state last;
    std::memset(&last, 0, sizeof(last));
    while (get && now_ms() < end) {
        pad_state st;
        std::memset(&st, 0, sizeof(st));
        if (get(0, &st) == 0 && std::memcmp(&st.buttons, &last.buttons, sizeof(st) - sizeof(st.packet)) != 0) {
            print_pad("user0", st);
            std::fflush(stdout);
            last = st;
        }
        Sleep(5);
    }
    FreeLibrary(lib);
    return connected ? 0 : 1;
}
