// The bare reader plus the least any visible tester must do: each report's buttons decoded
// with HidP_GetUsages, and a change shown as one 50x50 square drawn into a kept back buffer and
// copied straight to the window, at most 60 times a second (a change that comes sooner waits
// for a one-shot timer). It is the floor for the product's CPU and for its time from a change
// to the screen: the square is red while the hat is off where it was in the device's first
// report (at rest: neither of perf.sh's streams moves it), grey otherwise. WM_APP answers with the reports read, WM_APP + 1 with the
// frames presented. It stands above the bare reader, clear of the product's window.

#include <cstddef>
#include <cstring>

// windows.h first: the HID headers use its types.
#include "e2e_support.h"

// MinGW's HID header declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}

namespace {

constexpr int square = 50;
constexpr double frame_gap_ms = 1000.0 / 60.0;
constexpr UINT_PTR frame_timer = 1;
constexpr USHORT button_page = 0x09;
constexpr USHORT desktop_page = 0x01;
constexpr USAGE hat_usage = 0x39;

long reports_read = 0;
long frames_presented = 0;
alignas(8) unsigned char packet[16384];

// The device the decoding is for; another handle fetches its preparsed data again.
HANDLE device = nullptr;
alignas(8) unsigned char preparsed[65536];
bool preparsed_ok = false;
unsigned char last_report[1024];
UINT last_size = 0;
bool rest_known = false;
ULONG rest_hat = 0;

HDC back_dc = nullptr;
HBITMAP back_bitmap = nullptr;
bool shown_red = false;
bool want_red = false;
// A report that differs from the last one shown: the next frame presents it.
bool changed = false;
double last_frame_ms = -1e9;
bool timer_set = false;

void take_device(HANDLE h) {
    device = h;
    last_size = 0;
    rest_known = false;
    UINT size = sizeof(preparsed);
    preparsed_ok = GetRawInputDeviceInfoW(h, RIDI_PREPARSEDDATA, preparsed, &size) != static_cast<UINT>(-1) &&
                   size > 0 && size <= sizeof(preparsed);
}

// The buttons down (decoded, as a tester must, and left unused) and whether the hat is off its rest.
bool decode(const unsigned char* report, UINT size) {
    if (!preparsed_ok) return false;
    const auto data = reinterpret_cast<PHIDP_PREPARSED_DATA>(preparsed);
    const auto bytes = reinterpret_cast<PCHAR>(const_cast<unsigned char*>(report));
    USAGE usages[128];
    ULONG count = 128;
    HidP_GetUsages(HidP_Input, button_page, 0, usages, &count, data, bytes, size);
    ULONG hat = 0;
    if (HidP_GetUsageValue(HidP_Input, desktop_page, 0, hat_usage, &hat, data, bytes, size) != HIDP_STATUS_SUCCESS) {
        return false;
    }
    if (!rest_known) {
        rest_known = true;
        rest_hat = hat;
    }
    return hat != rest_hat;
}

void present(HWND hwnd) {
    const RECT r = {0, 0, square, square};
    HBRUSH brush = CreateSolidBrush(want_red ? RGB(255, 0, 0) : RGB(192, 192, 192));
    FillRect(back_dc, &r, brush);
    DeleteObject(brush);
    HDC dc = GetDC(hwnd);
    if (dc != nullptr) {
        BitBlt(dc, 0, 0, square, square, back_dc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, dc);
    }
    shown_red = want_red;
    changed = false;
    last_frame_ms = now_ms();
    ++frames_presented;
}

// A frame now when the last is a 60 Hz frame old, otherwise once the timer says so.
void present_when_due(HWND hwnd) {
    if (!changed) return;
    const double since = now_ms() - last_frame_ms;
    if (since >= frame_gap_ms) {
        present(hwnd);
        return;
    }
    if (!timer_set) {
        SetTimer(hwnd, frame_timer, static_cast<UINT>(frame_gap_ms - since) + 1, nullptr);
        timer_set = true;
    }
}

void read_input(HWND hwnd, HRAWINPUT raw) {
    UINT size = 0;
    GetRawInputData(raw, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
    if (size == 0 || size > sizeof(packet)) return;
    if (GetRawInputData(raw, RID_INPUT, packet, &size, sizeof(RAWINPUTHEADER)) != size) return;
    const RAWINPUT* input = reinterpret_cast<const RAWINPUT*>(packet);
    if (input->header.dwType != RIM_TYPEHID) return;
    const RAWHID& hid = input->data.hid;
    if (input->header.hDevice != device) take_device(input->header.hDevice);
    const UINT each = hid.dwSizeHid;
    if (each == 0 || each > sizeof(last_report) ||
        static_cast<unsigned long long>(each) * hid.dwCount > size - offsetof(RAWINPUT, data.hid.bRawData)) {
        return;
    }
    for (DWORD i = 0; i < hid.dwCount; ++i) {
        const unsigned char* report = hid.bRawData + static_cast<size_t>(i) * each;
        ++reports_read;
        want_red = decode(report, each);
        if (each != last_size || memcmp(report, last_report, each) != 0) {
            changed = true;
            CopyMemory(last_report, report, each);
            last_size = each;
        }
    }
    present_when_due(hwnd);
}

LRESULT CALLBACK reader_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INPUT:
        read_input(hwnd, reinterpret_cast<HRAWINPUT>(lp));
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_TIMER:
        KillTimer(hwnd, frame_timer);
        timer_set = false;
        present_when_due(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        BitBlt(dc, 0, 0, square, square, back_dc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_APP:
        return reports_read;
    case WM_APP + 1:
        return frames_presented;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    HWND hwnd = open_reader_window(L"PresentingReaderClass", L"Presenting reader", reader_proc, 700);
    if (!hwnd) return 1;
    HDC screen = GetDC(hwnd);
    back_dc = CreateCompatibleDC(screen);
    back_bitmap = CreateCompatibleBitmap(screen, square, square);
    ReleaseDC(hwnd, screen);
    if (back_dc == nullptr || back_bitmap == nullptr) return 1;
    SelectObject(back_dc, back_bitmap);
    const RECT r = {0, 0, square, square};
    FillRect(back_dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    if (!register_pad_input(hwnd, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY)) return 1;
    ShowWindow(hwnd, show);
    const int code = run_message_loop();
    DeleteDC(back_dc);
    DeleteObject(back_bitmap);
    return code;
}
