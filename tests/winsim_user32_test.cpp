// winsim's window manager: creation and destruction order, the queue's priorities, painting
// and invalidation, focus and activation, timers on the clock, classes and controls, faults,
// message boxes and scripted runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "winsim/control.h"

namespace {

// A test window procedure: a hook may answer a message; everything else goes to the default
// procedure of the window's character form.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;
std::vector<LPVOID> create_params;  // lpCreateParams seen in WM_NCCREATE and WM_CREATE

LRESULT answer(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool unicode) {
    if (msg == WM_NCCREATE || msg == WM_CREATE) {
        create_params.push_back(unicode ? reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams
                                        : reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    }
    LRESULT result = 0;
    if (hook && hook(hwnd, msg, wparam, lparam, &result)) return result;
    return unicode ? DefWindowProcW(hwnd, msg, wparam, lparam) : DefWindowProcA(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK wide_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return answer(hwnd, msg, wparam, lparam, true);
}
LRESULT CALLBACK ansi_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return answer(hwnd, msg, wparam, lparam, false);
}

HBRUSH system_colour(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

class User32Test : public ::testing::Test {
protected:
    void SetUp() override {
        winsim::reset();
        hook = nullptr;
        create_params.clear();
        winsim::on_loop_ran_dry([] {});
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = wide_proc;
        wc.hInstance = winsim::module_instance();
        wc.hbrBackground = system_colour(COLOR_WINDOW);
        wc.lpszClassName = L"TestWide";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        WNDCLASSEXA wca = {};
        wca.cbSize = sizeof(wca);
        wca.lpfnWndProc = ansi_proc;
        wca.hInstance = winsim::module_instance();
        wca.hbrBackground = system_colour(COLOR_BTNFACE);
        wca.lpszClassName = "TestAnsi";
        ASSERT_NE(RegisterClassExA(&wca), 0);
    }
    void TearDown() override {
        hook = nullptr;
        winsim::reset();
    }

    static HWND top(const wchar_t* title = L"top", DWORD style = WS_OVERLAPPEDWINDOW, LPVOID param = nullptr) {
        return CreateWindowExW(0, L"TestWide", title, style, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, nullptr, nullptr,
                               winsim::module_instance(), param);
    }
    static HWND child(HWND parent, int id, const char* cls = "TestAnsi", DWORD extra = 0, int x = 10, int y = 10) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | extra, x, y, 40, 30, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), winsim::module_instance(), nullptr);
    }

    // The messages a window received, in order, keeping only those of interest.
    static std::vector<UINT> received(HWND hwnd, std::vector<UINT> only = {}) {
        std::vector<UINT> out;
        for (const winsim::delivered_message& m : winsim::message_log()) {
            if (m.hwnd != hwnd) continue;
            if (!only.empty() && std::find(only.begin(), only.end(), m.msg) == only.end()) continue;
            out.push_back(m.msg);
        }
        return out;
    }
    // Every message of a set, across all windows: (window, message) in order.
    static std::vector<std::pair<HWND, UINT>> sequence(std::vector<UINT> only) {
        std::vector<std::pair<HWND, UINT>> out;
        for (const winsim::delivered_message& m : winsim::message_log()) {
            if (std::find(only.begin(), only.end(), m.msg) != only.end()) out.emplace_back(m.hwnd, m.msg);
        }
        return out;
    }
    // What GetMessageW hands out until the loop goes idle (the script is empty, so it ends).
    static std::vector<MSG> drain() {
        std::vector<MSG> out;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            out.push_back(msg);
            DispatchMessageW(&msg);
        }
        return out;
    }
    static std::vector<UINT> kinds(const std::vector<MSG>& msgs) {
        std::vector<UINT> out;
        for (const MSG& m : msgs) out.push_back(m.message);
        return out;
    }
};

// ---- Creation and destruction -----------------------------------------------------------

TEST_F(User32Test, CreationSendsItsMessagesInOrderWithTheCreationParameter) {
    int param = 0;
    const HWND hwnd = top(L"Wide \u00e9 title", WS_OVERLAPPEDWINDOW, &param);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(received(hwnd), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    EXPECT_EQ(create_params, (std::vector<LPVOID>{&param, &param}));

    winsim::window_info info;
    ASSERT_TRUE(winsim::get_window(hwnd, &info));
    EXPECT_EQ(info.title, "Wide \xe9 title");  // narrowed to 8-bit text
    EXPECT_EQ(info.create_param, &param);
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(info.window_rect.left, 100);  // CW_USEDEFAULT
    EXPECT_EQ(info.window_rect.top, 100);
    EXPECT_EQ(info.window_rect.right, 400);
    EXPECT_EQ(winsim::find_window("testwide", "Wide \xe9 title"), hwnd);  // class names ignore case

    // A child: no WM_GETMINMAXINFO, its menu argument is its id, placed in the parent's client area.
    const HWND c = child(hwnd, 42, "TestAnsi", 0, 5, 6);
    EXPECT_EQ(received(c, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    EXPECT_EQ(GetDlgCtrlID(c), 42);
    EXPECT_EQ(GetWindowLongPtrA(c, GWLP_ID), 42);
    EXPECT_EQ(GetDlgItem(hwnd, 42), c);
    EXPECT_EQ(GetParent(c), hwnd);
    RECT parent_rect, child_rect;
    GetWindowRect(hwnd, &parent_rect);
    GetWindowRect(c, &child_rect);
    RECT in = {0, 0, 0, 0};
    AdjustWindowRectEx(&in, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(child_rect.left, parent_rect.left - in.left + 5);  // screen coordinates
    EXPECT_EQ(child_rect.top, parent_rect.top - in.top + 6);
    EXPECT_EQ(winsim::child_windows(hwnd), (std::vector<HWND>{c}));
}

TEST_F(User32Test, AProcedureCanRefuseCreation) {
    struct refusal {
        UINT msg;
        LRESULT result;
        std::vector<UINT> tail;  // what the window heard after the refused message
    };
    const refusal cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_DESTROY, WM_NCDESTROY}},
    };
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.msg);
        winsim::clear_message_log();
        hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
            if (msg != r.msg) return false;
            *result = r.result;
            return true;
        };
        EXPECT_EQ(top(L"refused"), nullptr);
        ASSERT_FALSE(winsim::message_log().empty());
        const HWND hwnd = winsim::message_log().front().hwnd;
        std::vector<UINT> all = received(hwnd);
        const auto at = std::find(all.begin(), all.end(), r.msg);
        ASSERT_NE(at, all.end());
        EXPECT_EQ(std::vector<UINT>(at + 1, all.end()), r.tail);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(winsim::find_window("TestWide", "refused"), nullptr);
    }
}

TEST_F(User32Test, CreationErrors) {
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(CreateWindowExA(0, "TestAnsi", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    const HWND gone = top();
    DestroyWindow(gone);
    EXPECT_EQ(child(gone, 1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(User32Test, DestructionTellsTheParentFirstAndFreesChildrenFirst) {
    const HWND parent = top();
    const HWND first = child(parent, 1);
    const HWND grandchild = child(first, 3);
    const HWND second = child(parent, 2);
    PostMessageW(second, WM_USER, 0, 0);
    winsim::clear_message_log();

    ASSERT_TRUE(DestroyWindow(parent));
    const std::vector<std::pair<HWND, UINT>> want = {
        {parent, WM_DESTROY},       {first, WM_DESTROY},       {grandchild, WM_DESTROY}, {second, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY},     {second, WM_NCDESTROY},   {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(sequence({WM_DESTROY, WM_NCDESTROY}), want);
    for (HWND hwnd : {parent, first, grandchild, second}) {
        EXPECT_FALSE(IsWindow(hwnd));
        winsim::window_info info;
        ASSERT_TRUE(winsim::get_window(hwnd, &info));
        EXPECT_TRUE(info.destroyed);
    }
    // The handle stays dead: nothing reaches it, and what was queued for it is gone.
    EXPECT_FALSE(PostMessageW(parent, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(parent, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(winsim::pump(), 0);
    EXPECT_NE(top(), parent);
}

TEST_F(User32Test, TheCloseBoxClosesThroughTheDefaultProcedure) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    winsim::clear_message_log();
    winsim::close_window(hwnd);
    EXPECT_TRUE(IsWindow(hwnd)) << "the close box is input: it waits in the queue";
    winsim::pump();
    EXPECT_EQ(received(hwnd, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));

    // A procedure that answers WM_CLOSE itself keeps its window.
    hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        return msg == WM_CLOSE;
    };
    const HWND kept = top();
    winsim::close_window(kept);
    winsim::pump();
    EXPECT_TRUE(IsWindow(kept));
}

// ---- The queue ----------------------------------------------------------------------------

TEST_F(User32Test, PostedMessagesComeBeforePaintsAndPaintsBeforeTimers) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    SetTimer(hwnd, 7, 16, nullptr);
    winsim::advance(32);  // due in either tick model
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessageW(hwnd, WM_USER, 1, 0);
    PostMessageW(hwnd, WM_USER + 1, 2, 0);

    const std::vector<MSG> got = drain();
    EXPECT_EQ(kinds(got), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(got[3].wParam, 7u);
    EXPECT_TRUE(winsim::ran_dry());
}

TEST_F(User32Test, QuitComesOnceThePostedMessagesAreOutAndBeforeAnyPaint) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);  // leaves a paint pending
    PostMessageW(hwnd, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostMessageW(hwnd, WM_USER + 1, 0, 0);

    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(winsim::ran_dry());
    // Only once: the pending paint is next.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
}

TEST_F(User32Test, AFailedGetMessageLeavesTheMessageAsItWas) {
    const HWND hwnd = top();
    PostMessageW(hwnd, WM_USER, 1, 0);
    PostMessageW(hwnd, WM_USER + 1, 2, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    winsim::fail_nth(winsim::api::GetMessageW, 1, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)) << "the stale message stays in the caller's record";
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1)) << "nothing was taken from the queue";
}

TEST_F(User32Test, PeekMessageLeavesWhatItDoesNotRemove) {
    const HWND hwnd = top();
    PostMessageW(hwnd, WM_USER, 5, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(winsim::ran_dry()) << "peeking never plays the script";
}

TEST_F(User32Test, SentAndDispatchedMessagesAreLoggedAlike) {
    const HWND hwnd = top();
    winsim::clear_message_log();
    SendMessageW(hwnd, WM_USER, 1, 2);
    PostMessageW(hwnd, WM_USER + 1, 3, 4);
    winsim::pump();
    ASSERT_EQ(winsim::message_log().size(), 2u);
    EXPECT_EQ(winsim::message_log()[0].msg, static_cast<UINT>(WM_USER));
    EXPECT_EQ(winsim::message_log()[1].wparam, 3u);
    EXPECT_EQ(winsim::message_log()[1].lparam, 4);
    EXPECT_EQ(winsim::default_proc_log().back().msg, static_cast<UINT>(WM_USER + 1));
}

// ---- Painting ---------------------------------------------------------------------------------

TEST_F(User32Test, InvalidationsMergeIntoOnePaintOfTheirBounds) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    std::vector<RECT> painted;
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
    const RECT a = {10, 10, 20, 20};
    const RECT b = {50, 5, 60, 15};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    InvalidateRect(hwnd, &a, FALSE);
    EXPECT_EQ(winsim::pump(), 1);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 5);
    EXPECT_EQ(painted[0].right, 60);
    EXPECT_EQ(painted[0].bottom, 20);

    // A rectangle beyond the client area is clipped to it; one entirely outside asks for nothing.
    const RECT outside = {-50, -50, -10, -10};
    InvalidateRect(hwnd, &outside, FALSE);
    EXPECT_EQ(winsim::pump(), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    ValidateRect(hwnd, nullptr);
    EXPECT_EQ(winsim::pump(), 0);
    InvalidateRect(hwnd, &a, FALSE);
    ValidateRect(hwnd, &b);  // another part: the paint stays
    EXPECT_EQ(winsim::pump(), 1);
    EXPECT_EQ(winsim::frames_presented(hwnd), 3);
}

TEST_F(User32Test, BeginPaintErasesOnlyWhenAnInvalidationAskedForIt) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    struct erase_case {
        std::vector<BOOL> invalidations;
        bool erased;
    };
    const erase_case cases[] = {
        {{FALSE}, false},
        {{TRUE}, true},
        {{FALSE, TRUE, FALSE}, true},
    };
    for (const erase_case& c : cases) {
        SCOPED_TRACE(c.invalidations.size());
        for (BOOL erase : c.invalidations) InvalidateRect(hwnd, nullptr, erase);
        winsim::clear_message_log();
        winsim::pump();
        EXPECT_EQ(received(hwnd, {WM_ERASEBKGND, WM_PAINT}),
                  (c.erased ? std::vector<UINT>{WM_PAINT, WM_ERASEBKGND} : std::vector<UINT>{WM_PAINT}));
    }
}

TEST_F(User32Test, TheDefaultEraseFillsWithTheClassBackground) {
    struct background_case {
        const wchar_t* title;
        HBRUSH brush;  // class background
        COLORREF pixel;
    };
    HBRUSH solid = CreateSolidBrush(RGB(1, 2, 3));
    const background_case cases[] = {
        {L"window colour", system_colour(COLOR_WINDOW), 0xFFFFFF},
        {L"face colour", system_colour(COLOR_BTNFACE), 0xF0F0F0},
        {L"solid brush", solid, RGB(1, 2, 3)},
    };
    for (const background_case& c : cases) {
        SCOPED_TRACE(c.pixel);
        const HWND hwnd = top(c.title);
        SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(c.brush));
        ShowWindow(hwnd, SW_SHOW);
        LRESULT erase_result = -1;
        hook = [&](HWND h, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
            if (msg != WM_ERASEBKGND || h != hwnd) return false;
            *result = erase_result = DefWindowProcW(h, msg, wparam, lparam);
            return true;
        };
        winsim::pump();
        hook = nullptr;
        EXPECT_EQ(erase_result, 1);
        EXPECT_EQ(winsim::frame_pixel(hwnd, 0, 0), c.pixel);
        EXPECT_EQ(winsim::frame_pixel(hwnd, 283, 160), c.pixel);  // the far corner of the client area
        DestroyWindow(hwnd);
    }
    DeleteObject(solid);
}

TEST_F(User32Test, PaintStructSaysWhetherTheBackgroundStillNeedsErasing) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    LRESULT erase_answer = 0;
    BOOL f_erase = -1;
    hook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg == WM_ERASEBKGND) {
            *result = erase_answer;
            return true;
        }
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        EXPECT_EQ(ps.hdc, hdc);
        f_erase = ps.fErase;
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
    InvalidateRect(hwnd, nullptr, TRUE);
    winsim::pump();
    EXPECT_EQ(f_erase, TRUE) << "WM_ERASEBKGND answered 0: not erased";
    erase_answer = 1;
    InvalidateRect(hwnd, nullptr, TRUE);
    winsim::pump();
    EXPECT_EQ(f_erase, FALSE);
}

TEST_F(User32Test, HiddenWindowsKeepTheirUpdateButDoNotPaint) {
    const HWND parent = top();
    const HWND c = child(parent, 1);  // visible itself, inside a hidden parent
    InvalidateRect(parent, nullptr, TRUE);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{});
    UpdateWindow(parent);
    EXPECT_EQ(received(parent, {WM_PAINT}), std::vector<UINT>{});
    EXPECT_FALSE(IsWindowVisible(c));

    ShowWindow(parent, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(c));
    std::vector<HWND> painted;
    for (const MSG& m : drain()) {
        if (m.message == WM_PAINT) painted.push_back(m.hwnd);
    }
    EXPECT_EQ(painted, (std::vector<HWND>{parent, c})) << "parents paint before their children";

    // Hidden again: a new invalidation waits until the next showing.
    ShowWindow(parent, SW_HIDE);
    InvalidateRect(parent, nullptr, FALSE);
    EXPECT_EQ(winsim::pump(), 0);
    ShowWindow(parent, SW_SHOW);
    EXPECT_EQ(winsim::pump(), 2);
}

TEST_F(User32Test, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsPending) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    winsim::clear_message_log();
    UpdateWindow(hwnd);
    EXPECT_EQ(received(hwnd, {WM_PAINT}), std::vector<UINT>{});
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(received(hwnd, {WM_PAINT}), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(winsim::pump(), 0) << "the paint was done";
}

// ---- Showing, activation and focus -------------------------------------------------------------

TEST_F(User32Test, ShowingActivatesAndFocusesAndHidingHandsBothBack) {
    const HWND first = top(L"first");
    const HWND second = top(L"second");
    winsim::clear_message_log();
    const std::vector<UINT> watched = {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};

    EXPECT_FALSE(ShowWindow(first, SW_SHOWDEFAULT));  // it was hidden
    EXPECT_EQ(sequence(watched), (std::vector<std::pair<HWND, UINT>>{
                                     {first, WM_SHOWWINDOW}, {first, WM_ACTIVATE}, {first, WM_SETFOCUS}}));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);

    winsim::clear_message_log();
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(sequence(watched),
              (std::vector<std::pair<HWND, UINT>>{{second, WM_SHOWWINDOW},
                                                  {first, WM_ACTIVATE},
                                                  {second, WM_ACTIVATE},
                                                  {first, WM_KILLFOCUS},
                                                  {second, WM_SETFOCUS}}));
    for (const winsim::delivered_message& m : winsim::message_log()) {
        if (m.msg == WM_ACTIVATE) {
            EXPECT_EQ(m.wparam, m.hwnd == first ? 0u : 1u) << "WA_INACTIVE for the one left, WA_ACTIVE for the new";
            EXPECT_EQ(reinterpret_cast<HWND>(m.lparam), m.hwnd == first ? second : first);
        }
    }
    EXPECT_EQ(winsim::active_window(), second);
    EXPECT_TRUE(ShowWindow(second, SW_SHOW));  // already visible

    // Hiding the active window activates the one before it.
    EXPECT_TRUE(ShowWindow(second, SW_HIDE));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    EXPECT_FALSE(IsWindowVisible(second));

    // Showing without activation leaves both where they are.
    ShowWindow(second, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(GetActiveWindow(), first);

    // Destroying the active window moves activation on as well.
    SetActiveWindow(second);
    EXPECT_EQ(GetFocus(), second);
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(User32Test, SetFocusActivatesTheTopLevelWindowItLandsIn) {
    const HWND a = top(L"a");
    const HWND b = top(L"b");
    const HWND b_child = child(b, 9);
    ShowWindow(b, SW_SHOW);
    ShowWindow(a, SW_SHOW);
    ASSERT_EQ(GetFocus(), a);

    EXPECT_EQ(SetFocus(b_child), a);  // returns the previous focus
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b_child);

    EXPECT_EQ(SetFocus(a), b_child);
    EXPECT_EQ(GetActiveWindow(), a);
    const std::vector<UINT> b_heard = received(b_child, {WM_SETFOCUS, WM_KILLFOCUS});
    EXPECT_EQ(b_heard, (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}));

    EXPECT_EQ(SetFocus(nullptr), a);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x7)), nullptr);
}

TEST_F(User32Test, FirstShowingReportsSizeAndPlace) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(received(hwnd, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    RECT client;
    GetClientRect(hwnd, &client);
    for (const winsim::delivered_message& m : winsim::message_log()) {
        if (m.hwnd == hwnd && m.msg == WM_SIZE) {
            EXPECT_EQ(LOWORD(m.lparam), client.right);
            EXPECT_EQ(HIWORD(m.lparam), client.bottom);
        }
    }
}

TEST_F(User32Test, ACreatedVisibleTopLevelWindowIsShownAndActive) {
    const HWND hwnd = top(L"visible", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    const std::vector<UINT> heard = received(hwnd, {WM_CREATE, WM_SHOWWINDOW});
    EXPECT_EQ(heard, (std::vector<UINT>{WM_CREATE, WM_SHOWWINDOW}));
}

// ---- Timers and the clock ------------------------------------------------------------------------

// Wine's timers: on the millisecond.
TEST_F(User32Test, TimersFollowTheClockAcrossTheThirtyTwoBitWrap) {
    winsim::set_tick_model(winsim::tick_model::wine);
    for (DWORD start : {DWORD{0}, DWORD{0xFFFFFFF8u}}) {
        SCOPED_TRACE(start);
        winsim::set_tick(start);
        const HWND hwnd = top();
        ASSERT_EQ(SetTimer(hwnd, 1, 16, nullptr), 1u);
        auto timer_messages = [&] {
            int n = 0;
            for (const MSG& m : drain()) n += m.message == WM_TIMER ? 1 : 0;
            return n;
        };
        winsim::advance(15);
        EXPECT_EQ(timer_messages(), 0);
        winsim::advance(1);  // due; from 0xFFFFFFF8 the tick count has wrapped to 8
        EXPECT_EQ(timer_messages(), 1);
        EXPECT_EQ(timer_messages(), 0) << "once per period";
        winsim::advance(16 * 5);
        EXPECT_EQ(timer_messages(), 1) << "five periods missed: still one WM_TIMER";
        winsim::advance(15);
        EXPECT_EQ(timer_messages(), 0) << "the period counts from the last WM_TIMER";
        winsim::advance(1);
        EXPECT_EQ(timer_messages(), 1);
        EXPECT_TRUE(KillTimer(hwnd, 1));
        winsim::advance(100);
        EXPECT_EQ(timer_messages(), 0);
        EXPECT_FALSE(KillTimer(hwnd, 1));
        DestroyWindow(hwnd);
    }
}

// Windows' timers at its default 64 Hz interrupt: a WM_TIMER comes at the first interrupt at or
// after its due time, and its next period counts from that interrupt. So a 16 ms timer, just
// longer than an interrupt, fires every other one (31.25 ms), while anything up to 15 ms, the
// 10 ms minimum included, fires at every interrupt.
TEST_F(User32Test, OnWindowsATimerFiresAtTheFirstInterruptAtOrAfterItsDueTime) {
    struct period_case {
        UINT elapse;
        uint64_t interrupts_apart;
    };
    const period_case cases[] = {{1, 1}, {USER_TIMER_MINIMUM, 1}, {15, 1}, {16, 2}, {31, 2}, {32, 3}};
    for (DWORD start : {DWORD{0}, DWORD{0xFFFFFF00u}}) {
        for (const period_case& c : cases) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", elapse " << c.elapse);
            winsim::set_tick(start);
            const HWND hwnd = top();
            // Set between two interrupts, as a program does.
            winsim::advance_us(7000);
            const uint64_t set_at = winsim::clock_us();
            ASSERT_EQ(SetTimer(hwnd, 1, c.elapse, nullptr), 1u);
            std::vector<uint64_t> at;
            // Taken a little after each interrupt, as a busy thread would.
            for (int i = 0; i < 64; ++i) {
                winsim::advance_to_next_tick();
                winsim::advance_us(900);
                for (const MSG& m : drain()) {
                    if (m.message == WM_TIMER) at.push_back(winsim::clock_us());
                }
            }
            ASSERT_GE(at.size(), 20u);
            const uint64_t elapse_us = (c.elapse < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : c.elapse) * 1000ull;
            EXPECT_GE(at[0] - 900, set_at + elapse_us) << "never before its due time";
            EXPECT_LT(at[0] - 900, set_at + elapse_us + winsim::windows_tick_us) << "at the first interrupt after it";
            for (size_t k = 1; k < at.size(); ++k) {
                EXPECT_EQ(at[k] - at[k - 1], c.interrupts_apart * winsim::windows_tick_us) << k;
            }
            DestroyWindow(hwnd);
        }
    }

    // Five periods missed: one WM_TIMER, and the next comes at the next interrupt, counted from
    // the last interrupt the timer was due at, not from when the thread took the message.
    winsim::set_tick(0);
    const HWND hwnd = top();
    SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr);
    winsim::advance(100);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{WM_TIMER});
    winsim::advance_us(1000);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{}) << "the interrupt at 93.75 ms had it; the next is at 109.375";
    winsim::advance_to_next_tick();
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{WM_TIMER});
}

TEST_F(User32Test, TimerDetails) {
    // The 10 ms minimum shows only where timers fire on the millisecond.
    winsim::set_tick_model(winsim::tick_model::wine);
    const HWND hwnd = top();
    // A period under the 10 ms minimum is raised to it.
    SetTimer(hwnd, 2, 1, nullptr);
    winsim::advance(9);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{});
    winsim::advance(1);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{WM_TIMER});

    // A timer procedure is called in place of the window procedure.
    static std::vector<UINT_PTR> fired;
    fired.clear();
    SetTimer(hwnd, 2, 20, [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); });
    winsim::clear_message_log();
    winsim::advance(20);
    drain();
    EXPECT_EQ(fired, std::vector<UINT_PTR>{2});
    EXPECT_EQ(received(hwnd, {WM_TIMER}), std::vector<UINT>{});

    // A destroyed window's timers go with it.
    SetTimer(hwnd, 3, 10, nullptr);
    DestroyWindow(hwnd);
    winsim::advance(50);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{});
    EXPECT_EQ(SetTimer(hwnd, 4, 10, nullptr), 0u);
}

// ---- Classes and controls ---------------------------------------------------------------------

TEST_F(User32Test, ClassRegistrationAndItsErrors) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = wide_proc;
    wc.lpszClassName = L"TESTWIDE";  // names ignore case
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    wc.cbSize = 0;
    wc.lpszClassName = L"Other";
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    winsim::class_info info;
    ASSERT_TRUE(winsim::find_class("TestWide", &info));
    EXPECT_TRUE(info.unicode);
    EXPECT_EQ(info.proc, &wide_proc);
    ASSERT_TRUE(winsim::find_class("STATIC", &info));
    EXPECT_FALSE(info.unicode);
    EXPECT_TRUE(winsim::find_class("BUTTON", nullptr));

    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), winsim::arrow_cursor());
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)), winsim::arrow_cursor());
    EXPECT_EQ(LoadCursorW(winsim::module_instance(), IDC_ARROW), nullptr) << "the program has no cursors";
}

// A parent that hands one brush to the static with id 7 and leaves the rest to the default.
class StaticColourTest : public User32Test {
protected:
    HBRUSH red = nullptr;
    HWND parent = nullptr;
    HWND coloured = nullptr;
    HWND plain = nullptr;

    void SetUp() override {
        User32Test::SetUp();
        red = CreateSolidBrush(RGB(255, 0, 0));
        hook = [this](HWND h, UINT msg, WPARAM, LPARAM lparam, LRESULT* result) {
            if (h != parent || msg != WM_CTLCOLORSTATIC || GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) != 7) {
                return false;
            }
            *result = reinterpret_cast<LRESULT>(red);
            return true;
        };
        parent = CreateWindowExA(0, "TestAnsi", "parent", WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        coloured = child(parent, 7, "STATIC", SS_NOTIFY, 10, 10);
        plain = child(parent, 8, "STATIC", 0, 100, 10);
        ShowWindow(parent, SW_SHOW);
        winsim::pump();
    }
    void TearDown() override {
        DeleteObject(red);
        User32Test::TearDown();
    }
};

TEST_F(StaticColourTest, AStaticPaintsWithTheBrushItsParentGivesIt) {
    EXPECT_EQ(winsim::frame_pixel(coloured, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(winsim::frame_pixel(plain, 5, 5), 0xF0F0F0u) << "the default answer: the dialog face";
    bool asked = false;
    for (const winsim::delivered_message& m : winsim::message_log()) {
        if (m.hwnd == parent && m.msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(m.lparam) == coloured) {
            asked = m.wparam != 0;
        }
    }
    EXPECT_TRUE(asked) << "WM_CTLCOLORSTATIC carries the static's DC and handle";
}

TEST_F(StaticColourTest, TheBackgroundBrushBelongsToTheWholeStaticClass) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const ULONG_PTR system_brush = GetClassLongPtrA(plain, GCLP_HBRBACKGROUND);
    EXPECT_EQ(SetClassLongPtrA(coloured, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(green)), system_brush);
    EXPECT_EQ(GetClassLongPtrA(plain, GCLP_HBRBACKGROUND), reinterpret_cast<ULONG_PTR>(green));
    winsim::class_info info;
    ASSERT_TRUE(winsim::find_class("STATIC", &info));
    EXPECT_EQ(info.background, green);
    // A static created later is of the same class.
    const HWND later = child(parent, 9, "STATIC");
    EXPECT_EQ(GetClassLongPtrA(later, GCLP_HBRBACKGROUND), reinterpret_cast<ULONG_PTR>(green));
    EXPECT_EQ(SetClassLongPtrA(later, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(system_brush)),
              reinterpret_cast<ULONG_PTR>(green));
    EXPECT_EQ(GetClassLongPtrA(nullptr, GCLP_HBRBACKGROUND), 0u);
    DeleteObject(green);
}

TEST_F(StaticColourTest, ANewTextRepaintsTheStatic) {
    const int before = winsim::frames_presented(plain);
    EXPECT_TRUE(SetDlgItemTextA(parent, 8, "ON"));
    char text[8] = {};
    EXPECT_EQ(GetDlgItemTextA(parent, 8, text, sizeof(text)), 2u);
    EXPECT_STREQ(text, "ON");
    winsim::pump();
    EXPECT_EQ(winsim::frames_presented(plain), before + 1);
    ASSERT_FALSE(winsim::frame_texts(plain).empty());
    EXPECT_EQ(winsim::frame_texts(plain).back().text, "ON");
    EXPECT_FALSE(SetDlgItemTextA(parent, 99, "none"));
}

TEST_F(User32Test, AClickOnAButtonFocusesItAndTellsItsParent) {
    const HWND other = top(L"other");
    const HWND parent = CreateWindowExA(0, "TestAnsi", "parent", WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200, nullptr,
                                        nullptr, nullptr, nullptr);
    const HWND button = child(parent, 1001, "BUTTON");
    ShowWindow(parent, SW_SHOW);
    ShowWindow(other, SW_SHOW);
    winsim::pump();
    std::vector<WPARAM> commands;
    hook = [&](HWND h, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result) {
        if (h != parent || msg != WM_COMMAND) return false;
        EXPECT_EQ(reinterpret_cast<HWND>(lparam), button);
        commands.push_back(wparam);
        *result = 0;
        return true;
    };
    winsim::post_click(button, 5, 5);
    winsim::pump();
    EXPECT_EQ(commands, std::vector<WPARAM>{1001});  // BN_CLICKED (0) in the high word
    EXPECT_EQ(GetActiveWindow(), parent) << "the press activated the window it landed in";
    EXPECT_EQ(GetFocus(), button);

    winsim::post_click(button, -5, 5);  // released outside: no click
    winsim::pump();
    EXPECT_EQ(commands.size(), 1u);
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST_F(User32Test, AdjustedOuterSizesGiveBackTheClientArea) {
    const DWORD styles[] = {WS_OVERLAPPEDWINDOW, WS_CAPTION | WS_SYSMENU, WS_POPUP, WS_POPUP | WS_BORDER,
                            WS_POPUP | WS_THICKFRAME};
    for (DWORD style : styles) {
        SCOPED_TRACE(style);
        RECT r = {0, 0, 800, 700};
        ASSERT_TRUE(AdjustWindowRectEx(&r, style, FALSE, 0));
        const HWND hwnd = CreateWindowExW(0, L"TestWide", L"", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                          r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        RECT client;
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 700);
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
    }
    RECT r = {0, 0, 800, 700};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_LT(r.top, r.left) << "the caption sits above the client area";
}

TEST_F(User32Test, MoveWindowResizesTheClientAreaAndRepaints) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    winsim::clear_message_log();
    RECT before;
    GetClientRect(hwnd, &before);
    ASSERT_TRUE(MoveWindow(hwnd, 20, 30, 400, 300, TRUE));
    RECT after, outer;
    GetClientRect(hwnd, &after);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(after.right - before.right, 100);
    EXPECT_EQ(after.bottom - before.bottom, 100);
    EXPECT_EQ(outer.left, 20);
    EXPECT_EQ(outer.bottom, 330);
    EXPECT_EQ(received(hwnd, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    EXPECT_EQ(winsim::pump(), 1);
    EXPECT_EQ(winsim::frame_width(hwnd), after.right);
}

TEST_F(User32Test, PointsOnTheLeftAndTopEdgesAreInsideAndOnTheOthersOutside) {
    RECT r;
    ASSERT_TRUE(SetRect(&r, 10, 20, 30, 40));
    struct point_case {
        LONG x, y;
        BOOL inside;
    };
    const point_case cases[] = {
        {10, 20, TRUE}, {29, 39, TRUE}, {30, 20, FALSE}, {10, 40, FALSE}, {9, 25, FALSE}, {15, 19, FALSE},
    };
    for (const point_case& c : cases) {
        EXPECT_EQ(PtInRect(&r, POINT{c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
    EXPECT_FALSE(IsRectEmpty(&r));
    const RECT flat = {10, 10, 10, 20};
    const RECT inverted = {10, 10, 5, 20};
    EXPECT_TRUE(IsRectEmpty(&flat));
    EXPECT_TRUE(IsRectEmpty(&inverted));
}

// ---- Texts and window longs -----------------------------------------------------------------

TEST_F(User32Test, TextsAndLongs) {
    const HWND hwnd = top(L"start");
    winsim::clear_message_log();
    ASSERT_TRUE(SetWindowTextA(hwnd, "Button Mappings"));
    EXPECT_EQ(received(hwnd), std::vector<UINT>{WM_SETTEXT}) << "the text goes through the window's procedure";
    char small[7];
    EXPECT_EQ(GetWindowTextA(hwnd, small, sizeof(small)), 6);
    EXPECT_STREQ(small, "Button");
    winsim::window_info info;
    winsim::get_window(hwnd, &info);
    EXPECT_EQ(info.title, "Button Mappings");

    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 5678), 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 5678);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&wide_proc));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 64), 0) << "no extra bytes";
    EXPECT_EQ(GetLastError(), 1413u);  // ERROR_INVALID_INDEX
    EXPECT_EQ(GetWindowLongPtrW(nullptr, GWLP_USERDATA), 0);
}

// ---- Faults ----------------------------------------------------------------------------------

TEST_F(User32Test, InjectedFaultsFailTheCallWithTheirErrorAndNothingElse) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = wide_proc;
    wc.lpszClassName = L"Faulty";
    winsim::fail_nth(winsim::api::RegisterClassExW, 1, 1410);
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), 1410u);
    EXPECT_FALSE(winsim::find_class("Faulty", nullptr));
    EXPECT_NE(RegisterClassExW(&wc), 0) << "only the first call failed";

    winsim::clear_message_log();
    winsim::fail_nth(winsim::api::CreateWindowExW, 1, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(top(L"faulty"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(winsim::message_log().empty()) << "no window, no messages";
    const HWND hwnd = top(L"works");
    ASSERT_NE(hwnd, nullptr);

    winsim::fail_nth(winsim::api::SetTimer, 1, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(SetTimer(hwnd, 1, 16, nullptr), 0u);
    winsim::advance(100);
    EXPECT_EQ(kinds(drain()), std::vector<UINT>{});
    EXPECT_EQ(winsim::calls(winsim::api::SetTimer), 1);

    winsim::fail_nth(winsim::api::CreateWindowExA, 1);
    EXPECT_EQ(child(hwnd, 1), nullptr);
    EXPECT_NE(child(hwnd, 1), nullptr);
}

// ---- Message boxes, input and the script ----------------------------------------------------------

TEST_F(User32Test, MessageBoxesAreRecordedAndAnsweredAtOnce) {
    const HWND hwnd = top();
    EXPECT_EQ(MessageBoxA(nullptr, "first", "Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(hwnd, "second", "Caption", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(winsim::message_boxes().size(), 2u);
    EXPECT_EQ(winsim::message_boxes()[0].owner, nullptr);
    EXPECT_EQ(winsim::message_boxes()[0].text, "first");
    EXPECT_EQ(winsim::message_boxes()[1].owner, hwnd);
    EXPECT_EQ(winsim::message_boxes()[1].caption, "Caption");
    EXPECT_EQ(winsim::message_boxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(User32Test, InputArrivesAsTheWindowSystemPostsIt) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    winsim::post_click(hwnd, -3, 70000 - 65536);
    winsim::post_mouse_move(hwnd, 7, 8);
    winsim::post_key(hwnd, 'M', 3);
    MSG msg;
    std::vector<MSG> got;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) got.push_back(msg);
    ASSERT_EQ(kinds(got), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYDOWN,
                                             WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(got[0].wParam, 1u);  // MK_LBUTTON
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -3);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 70000 - 65536);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(GET_X_LPARAM(got[2].lParam), 7);
    EXPECT_EQ(got[3].lParam, 1) << "a first key-down: repeat count 1, key was up";
    EXPECT_EQ(got[4].lParam, 0x40000001) << "auto-repeat: the key was already down";
    EXPECT_EQ(got[6].lParam, LPARAM{0xC0000001});
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>('M'));
    // Key messages translate; others do not. A key-up types nothing.
    EXPECT_TRUE(TranslateMessage(&got[6]));
    EXPECT_FALSE(TranslateMessage(&got[0]));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));

    // Typing goes to whichever window has the focus.
    const HWND c = child(hwnd, 5);
    SetFocus(c);
    winsim::type_key(VK_ESCAPE);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, c);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_ESCAPE));
}

// TranslateMessage posts the character a key-down types, for its window, ahead of the input
// still queued (a posted message): between the key-down and its key-up, as Windows sends them.
TEST_F(User32Test, AKeyDownTranslatesToItsCharacterBeforeItsKeyUp) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    winsim::pump();
    const auto typed = [hwnd](void (*press)(HWND)) {
        press(hwnd);
        std::vector<std::pair<UINT, WPARAM>> seen;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            seen.emplace_back(msg.message, msg.wParam);
            if (msg.message == WM_CHAR) {
                EXPECT_EQ(msg.hwnd, hwnd);
                EXPECT_EQ(msg.lParam & 0xFFFF, 1) << "the key-down's repeat count";
            }
        }
        return seen;
    };
    using seen = std::vector<std::pair<UINT, WPARAM>>;
    EXPECT_EQ(typed([](HWND h) { winsim::post_key(h, 'M'); }),
              (seen{{WM_KEYDOWN, 'M'}, {WM_CHAR, 'm'}, {WM_KEYUP, 'M'}}));
    EXPECT_EQ(typed([](HWND h) { winsim::post_shifted_key(h, 'M'); }),
              (seen{{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'M'}, {WM_CHAR, 'M'}, {WM_KEYUP, 'M'}, {WM_KEYUP, VK_SHIFT}}));
    EXPECT_EQ(typed([](HWND h) { winsim::post_key(h, VK_TAB); }),
              (seen{{WM_KEYDOWN, VK_TAB}, {WM_CHAR, '\t'}, {WM_KEYUP, VK_TAB}}));
    EXPECT_EQ(typed([](HWND h) { winsim::post_key(h, '7', 2); }),
              (seen{{WM_KEYDOWN, '7'}, {WM_CHAR, '7'}, {WM_KEYDOWN, '7'}, {WM_CHAR, '7'}, {WM_KEYUP, '7'}}));
    EXPECT_EQ(typed([](HWND h) { winsim::post_key(h, 0x70); }), (seen{{WM_KEYDOWN, 0x70}, {WM_KEYUP, 0x70}}))
        << "F1 types nothing";
}

TEST_F(User32Test, TheScriptPlaysWhenTheLoopIdlesAndARunWithNothingLeftEnds) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    std::vector<std::string> events;
    hook = [&](HWND, UINT msg, WPARAM wparam, LPARAM, LRESULT*) {
        if (msg == WM_USER) events.push_back("posted " + std::to_string(wparam));
        if (msg == WM_PAINT) events.push_back("paint");
        return false;
    };
    winsim::script([&] {
        events.push_back("step 1");
        PostMessageW(hwnd, WM_USER, 1, 0);
        winsim::script([&] { events.push_back("step added by step 1"); });
    });
    winsim::script([&] { events.push_back("step 2"); });
    EXPECT_EQ(winsim::script_remaining(), 2u);
    int dry_reports = 0;
    winsim::on_loop_ran_dry([&] { ++dry_reports; });

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    EXPECT_EQ(events, (std::vector<std::string>{"paint", "step 1", "posted 1", "step 2", "step added by step 1"}));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(dry_reports, 1);
    EXPECT_TRUE(winsim::ran_dry());
    EXPECT_EQ(winsim::script_remaining(), 0u);
}

TEST_F(User32Test, ResetForgetsWindowsWithoutAWord) {
    const HWND hwnd = top();
    ShowWindow(hwnd, SW_SHOW);
    SetTimer(hwnd, 1, 10, nullptr);
    PostMessageW(hwnd, WM_USER, 0, 0);
    winsim::script([] {});
    int heard = 0;
    hook = [&](HWND, UINT, WPARAM, LPARAM, LRESULT*) {
        ++heard;
        return false;
    };
    winsim::reset();
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(winsim::message_log().empty());
    EXPECT_EQ(winsim::script_remaining(), 0u);
    EXPECT_FALSE(winsim::find_class("TestWide", nullptr));
    EXPECT_TRUE(winsim::find_class("STATIC", nullptr));
    winsim::advance(100);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
