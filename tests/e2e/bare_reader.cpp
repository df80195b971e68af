// The smallest raw-input reader: a window registered for joysticks and gamepads
// like the product's, that only reads each WM_INPUT with GetRawInputData and
// counts the reports. It is the baseline for the product's CPU under a stream
// of reports: whatever it costs is Wine's and the stack's share. WM_APP answers
// with the number of reports read so far. It stands in the screen's corner,
// clear of the product's window.

#include "e2e_support.h"

namespace {

long reports_read = 0;
// A report of the largest controller fits many times over; a bigger packet is
// read into nothing and still counted as the stack delivered it.
alignas(8) unsigned char packet[16384];

void read_input(HRAWINPUT raw) {
    UINT size = 0;
    GetRawInputData(raw, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
    if (size == 0 || size > sizeof(packet)) return;
    if (GetRawInputData(raw, RID_INPUT, packet, &size, sizeof(RAWINPUTHEADER)) != size) return;
    const RAWINPUT* input = reinterpret_cast<const RAWINPUT*>(packet);
    if (input->header.dwType == RIM_TYPEHID) reports_read += static_cast<long>(input->data.hid.dwCount);
}

LRESULT CALLBACK reader_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INPUT:
        read_input(reinterpret_cast<HRAWINPUT>(lp));
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_APP:
        return reports_read;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    HWND hwnd = open_reader_window(L"BareReaderClass", L"Bare reader", reader_proc, 950);
    if (!hwnd) return 1;
    if (!register_pad_input(hwnd, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY)) return 1;
    ShowWindow(hwnd, show);
    return run_message_loop();
}
