// winsim's screen as a window's children share it: drawing through a parent's DC over a child
// covers the child's frame unless the parent clips its children; the list box; the local time.
#include <gtest/gtest.h>

#include <string>

#include "winsim/control.h"

namespace {

// Hands each message to default handling, so the parent adds no drawing or replies of its own to
// what the tests observe.
LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before registration so that each test registers its class afresh; TearDown
        // resets again so nothing carries over to the next test.
        winsim::reset();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "ScreenTest";
        RegisterClassExA(&wc);
    }
    void TearDown() override { winsim::reset(); }
    // Returns the parent and passes the child back through button. The button covers x 20 to 99
    // and y 20 to 49 of the parent's client area, and its control id, 7, travels in the menu
    // argument as it does for child windows.
    HWND parent_with_button(DWORD style, HWND* button) {
        HWND parent = CreateWindowExA(0, "ScreenTest", "p", style | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
        *button = CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
        winsim::pump();
        return parent;
    }
};

bool shows_go(HWND button) {
    for (const winsim::text_run& run : winsim::frame_texts(button)) {
        if (run.text == "Go") return true;
    }
    return false;
}

TEST_F(ScreenTest, AFillThroughTheParentsDcCoversAChildUnlessTheParentClipsIt) {
    const struct {
        DWORD style;
        bool covered;
    } cases[] = {{WS_OVERLAPPED, true}, {WS_OVERLAPPED | WS_CLIPCHILDREN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covered ? "no WS_CLIPCHILDREN" : "WS_CLIPCHILDREN");
        HWND button = nullptr;
        HWND parent = parent_with_button(c.style, &button);
        // Without this precondition the covered case could pass with a button that had never drawn
        // its caption.
        ASSERT_TRUE(shows_go(button));
        // Read before the fill, because in the clipped case the corner pixel must still have this
        // value afterwards.
        const COLORREF border = winsim::frame_pixel(button, 0, 0);
        HDC dc = GetDC(parent);
        // A COLORREF keeps red in its low byte, so 0x0000FF is pure red.
        HBRUSH red = CreateSolidBrush(0x0000FF);
        const RECT all = {0, 0, 300, 200};
        FillRect(dc, &all, red);
        ReleaseDC(parent, dc);
        DeleteObject(red);
        EXPECT_EQ(winsim::frame_pixel(button, 0, 0), c.covered ? 0x0000FFu : border);
        EXPECT_EQ(shows_go(button), !c.covered);
        // The parent's own pixels are red beside the child either way; under it only if it
        // does not clip.
        dc = GetDC(parent);
        EXPECT_EQ(GetPixel(dc, 150, 150), 0x0000FFu);
        // (30, 30) lies inside the button's rectangle and (150, 150) outside it. Comparing two
        // bools checks both directions: red when covered, some other colour when clipped.
        EXPECT_EQ(GetPixel(dc, 30, 30) == 0x0000FFu, c.covered);
        ReleaseDC(parent, dc);
        // The child painted again shows itself.
        InvalidateRect(button, nullptr, TRUE);
        // Invalidating only marks the button as needing paint; the pump lets that paint happen
        // before the check.
        winsim::pump();
        EXPECT_TRUE(shows_go(button));
        DestroyWindow(parent);
    }
}

TEST_F(ScreenTest, AListBoxKeepsItsStringsAndReportsAClickThatSelects) {
    HWND parent = CreateWindowExA(0, "ScreenTest", "p", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 200, 100, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(9)), nullptr, nullptr);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
    // Adding strings selects nothing, so there is no current selection until the click below.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    char text[16] = {};
    // The result is the length without the terminator, 3 for "two"; index 2 is one past the last
    // string and gives LB_ERR.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), LB_ERR);
    // A press on the second line (16 px each in the system font) selects it and tells the parent.
    winsim::clear_message_log();
    // The low word is x and the high word is y: 20 / 16 gives line index 1.
    SendMessageA(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 20));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    bool told = false;
    for (const winsim::delivered_message& m : winsim::message_log()) {
        // WM_COMMAND packs the control id, 9, in the low word and the notification code in the
        // high word. LBS_NOTIFY on the list is what asks for this message.
        told = told || (m.hwnd == parent && m.msg == WM_COMMAND && m.wparam == MAKEWPARAM(9, LBN_SELCHANGE));
    }
    EXPECT_TRUE(told);
    // The result is the number of strings left, not an index. Removing "one" shifts "two" from
    // index 1 to 0.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0) << "the selection moves with its line";
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    DestroyWindow(parent);
}

TEST_F(ScreenTest, LocalTimeIsTheCalendarInUtc) {
    const struct {
        int64_t seconds;
        // SYSTEMTIME puts the day of the week, with Sunday as 0, before the day of the month:
        // {1970, 1, 4, 1, ...} is Thursday, 1 January.
        SYSTEMTIME want;
    } cases[] = {
        {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {1700000000, {2023, 11, 2, 14, 22, 13, 20, 0}},
        {951782400, {2000, 2, 2, 29, 0, 0, 0, 0}},  // a leap day
    };
    for (const auto& c : cases) {
        winsim::set_calendar(c.seconds);
        SYSTEMTIME t = {};
        GetLocalTime(&t);
        EXPECT_EQ(t.wYear, c.want.wYear) << c.seconds;
        EXPECT_EQ(t.wMonth, c.want.wMonth) << c.seconds;
        EXPECT_EQ(t.wDay, c.want.wDay) << c.seconds;
        EXPECT_EQ(t.wDayOfWeek, c.want.wDayOfWeek) << c.seconds;
        EXPECT_EQ(t.wHour, c.want.wHour) << c.seconds;
        EXPECT_EQ(t.wMinute, c.want.wMinute) << c.seconds;
        EXPECT_EQ(t.wSecond, c.want.wSecond) << c.seconds;
    }
}

}  // namespace
