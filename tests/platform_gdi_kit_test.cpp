// The platform kit on winsim: the performance counter, the back buffer kept between frames and
// the guards that put GDI state back on every way out.
#include <gtest/gtest.h>

#include "platform/back_buffer.h"
#include "platform/counter_clock.h"
#include "platform/gdi_guard.h"
#include "winsim/control.h"

namespace {

TEST(PerformanceCounter, ReadsTheClockInCountsAndMicroseconds) {
    winsim::reset();
    winsim::advance_us(2'000'123);
    const int64_t ticks = counter_ticks();
    const uint64_t us = counter_now_us();
    EXPECT_EQ(counter_frequency(), winsim::performance_frequency);
    EXPECT_EQ(us, winsim::clock_us());
    EXPECT_EQ(ticks, static_cast<int64_t>(winsim::clock_us()) * (winsim::performance_frequency / 1'000'000));
    winsim::advance_us(15'625);
    EXPECT_EQ(counter_ticks() - ticks, 15'625 * (winsim::performance_frequency / 1'000'000));
    EXPECT_EQ(counter_now_us() - us, 15'625u);
}

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class GdiKitTest : public ::testing::Test {
protected:
    HWND hwnd = nullptr;

    void SetUp() override {
        winsim::reset();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = quiet_proc;
        wc.lpszClassName = "KitTest";
        RegisterClassExA(&wc);
        hwnd =
            CreateWindowExA(0, "KitTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        winsim::reset();
    }
};

TEST_F(GdiKitTest, ABackBufferRemadeAtANewSizeReleasesTheOldOne) {
    const size_t live = winsim::live_gdi_objects();
    back_buffer b = {};
    ASSERT_TRUE(remake_back_buffer(&b, hwnd, 200, 100));
    EXPECT_TRUE(back_buffer_fits(b, 200, 100));
    EXPECT_FALSE(back_buffer_fits(b, 201, 100));
    const HBITMAP first_bitmap = b.bitmap;
    const HDC first_dc = b.dc;

    ASSERT_TRUE(remake_back_buffer(&b, hwnd, 300, 150));
    EXPECT_TRUE(back_buffer_fits(b, 300, 150));
    EXPECT_FALSE(winsim::gdi_object_alive(first_bitmap));
    EXPECT_FALSE(winsim::gdi_object_alive(first_dc));
    EXPECT_EQ(winsim::live_gdi_objects(), live + 2) << "one DC and one bitmap";

    release_back_buffer(&b);
    release_back_buffer(&b);  // safe to repeat
    EXPECT_EQ(b.dc, nullptr);
    EXPECT_EQ(winsim::live_gdi_objects(), live);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

// Whatever step fails, the buffer holds nothing, what it held before is gone, and nothing of
// the half-made one stays alive.
TEST_F(GdiKitTest, ABackBufferThatCannotBeMadeLeavesNothing) {
    struct failure {
        const char* what;
        winsim::api call;  // count_: the window itself is gone
    };
    const failure cases[] = {
        {"no memory DC", winsim::api::CreateCompatibleDC},
        {"no bitmap", winsim::api::CreateCompatibleBitmap},
        {"no window DC", winsim::api::count_},
    };
    for (const failure& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t live = winsim::live_gdi_objects();
        back_buffer b = {};
        ASSERT_TRUE(remake_back_buffer(&b, hwnd, 64, 64));
        HWND target = hwnd;
        if (c.call == winsim::api::count_) {
            target = nullptr;
        } else {
            winsim::fail_nth(c.call, 1);
        }
        EXPECT_FALSE(remake_back_buffer(&b, target, 128, 128));
        EXPECT_EQ(b.dc, nullptr);
        EXPECT_EQ(b.bitmap, nullptr);
        EXPECT_FALSE(back_buffer_fits(b, 128, 128));
        EXPECT_EQ(winsim::live_gdi_objects(), live);
        EXPECT_TRUE(winsim::gdi_misuses().empty());
        EXPECT_TRUE(remake_back_buffer(&b, hwnd, 128, 128)) << "made at the next try";
        release_back_buffer(&b);
    }
}

// Fonts selected one after another into a back buffer: the DC's own is back when the guard
// ends, early return or not, so deleting the fonts and the buffer is no misuse.
TEST_F(GdiKitTest, ASelectionGuardPutsBackWhatTheDcHeldFirst) {
    const size_t live = winsim::live_gdi_objects();
    back_buffer b = {};
    ASSERT_TRUE(remake_back_buffer(&b, hwnd, 32, 32));
    HFONT a = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    HFONT c = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, L"Arial");
    HGDIOBJ own = nullptr;
    const auto draw = [&](bool leave_early) {
        selected_object fonts(b.dc);
        fonts.select(nullptr);  // a font that could not be made selects nothing
        EXPECT_EQ(fonts.first(), nullptr);
        fonts.select(a);
        own = fonts.first();
        fonts.select(c);
        fonts.select(a);
        if (leave_early) return;
        fonts.select(c);
    };
    draw(true);
    EXPECT_NE(own, nullptr);
    EXPECT_EQ(SelectObject(b.dc, own), own) << "the DC's own font is selected again";
    draw(false);
    EXPECT_EQ(SelectObject(b.dc, own), own);
    DeleteObject(a);
    DeleteObject(c);
    release_back_buffer(&b);
    EXPECT_EQ(winsim::live_gdi_objects(), live);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

TEST_F(GdiKitTest, AnOwnedObjectIsDeletedAtTheEndUnlessHandedOn) {
    const size_t live = winsim::live_gdi_objects();
    HBRUSH kept = nullptr;
    HBRUSH replaced = nullptr;
    {
        const owned_gdi<HBRUSH> gone(CreateSolidBrush(0x123456));
        owned_gdi<HBRUSH> handed(CreateSolidBrush(0x654321));
        owned_gdi<HBRUSH> reset(CreateSolidBrush(0x111111));
        replaced = reset.get();
        reset.reset(CreateSolidBrush(0x222222));
        EXPECT_FALSE(winsim::gdi_object_alive(replaced)) << "reset deletes the one it held";
        kept = handed.release();
        const owned_dc dc(CreateCompatibleDC(nullptr));
        owned_gdi<HBRUSH> none;  // nothing held, nothing deleted
        EXPECT_EQ(winsim::live_gdi_objects(), live + 4);
    }
    EXPECT_EQ(winsim::live_gdi_objects(), live + 1) << "only the one handed on";
    EXPECT_TRUE(winsim::gdi_object_alive(kept));
    DeleteObject(kept);
    EXPECT_TRUE(winsim::gdi_misuses().empty());
}

}  // namespace
