// winsim's XInput: the installable libraries, their entry points and the four users' pads.
#include <gtest/gtest.h>

#include "winsim/control.h"

namespace {

typedef DWORD (*get_state_fn)(DWORD, XINPUT_STATE*);
typedef DWORD (*set_state_fn)(DWORD, XINPUT_VIBRATION*);

template <typename Fn>
Fn bind(HMODULE module, const char* name) {
    FARPROC proc = GetProcAddress(module, name);
    return proc ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}

class XInputTest : public ::testing::Test {
protected:
    void SetUp() override { winsim::reset(); }
    void TearDown() override { winsim::reset(); }
};

TEST_F(XInputTest, EachLibraryExportsWhatItWasInstalledWith) {
    struct library_case {
        const char* name;
        bool has_get;
        bool has_set;
    };
    const library_case cases[] = {
        {"xinput1_4.dll", true, true},
        {"xinput1_3.dll", true, false},
        {"xinput9_1_0.dll", false, true},
    };
    for (const library_case& c : cases) winsim::install_xinput(c.name, c.has_get, c.has_set);
    for (const library_case& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE module = LoadLibraryA(c.name);
        ASSERT_NE(module, nullptr);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetProcAddress(module, "XInputGetState") != nullptr, c.has_get);
        EXPECT_EQ(GetProcAddress(module, "XInputSetState") != nullptr, c.has_set);
        if (!c.has_get || !c.has_set) {
            EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});
        }
        EXPECT_EQ(GetProcAddress(module, "XInputGetCapabilities"), nullptr);
        EXPECT_EQ(GetProcAddress(module, "xinputgetstate"), nullptr) << "entry point names are exact";
        EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(2)), nullptr) << "an ordinal";
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(LoadLibraryA("xinput1_2.dll"), nullptr) << "only installed names load";
    EXPECT_EQ(winsim::loaded_libraries(), 0);
}

TEST_F(XInputTest, InstallingAgainChangesTheEntryPoints) {
    winsim::install_xinput("xinput1_4.dll");
    winsim::install_xinput("xinput1_4.dll", true, false);
    HMODULE module = LoadLibraryA("xinput1_4.dll");
    EXPECT_NE(GetProcAddress(module, "XInputGetState"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "XInputSetState"), nullptr);
    FreeLibrary(module);
}

class XInputPadTest : public XInputTest {
protected:
    get_state_fn get_state = nullptr;
    set_state_fn set_state = nullptr;
    void SetUp() override {
        XInputTest::SetUp();
        winsim::install_xinput("xinput1_4.dll");
        HMODULE module = LoadLibraryA("xinput1_4.dll");
        get_state = bind<get_state_fn>(module, "XInputGetState");
        set_state = bind<set_state_fn>(module, "XInputSetState");
        ASSERT_NE(get_state, nullptr);
        ASSERT_NE(set_state, nullptr);
    }
};

TEST_F(XInputPadTest, OnlyConnectedUsersAnswer) {
    XINPUT_GAMEPAD pad{};
    pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT;
    pad.bLeftTrigger = 31;
    pad.sThumbLX = -32768;
    pad.sThumbRY = 8000;
    winsim::set_pad(2, true, pad);

    for (DWORD user = 0; user < 6; ++user) {
        SCOPED_TRACE(user);
        XINPUT_STATE state{};
        DWORD result = get_state(user, &state);
        if (user == 2) {
            ASSERT_EQ(result, DWORD{ERROR_SUCCESS});
            EXPECT_EQ(state.Gamepad.wButtons, pad.wButtons);
            EXPECT_EQ(state.Gamepad.bLeftTrigger, 31);
            EXPECT_EQ(state.Gamepad.bRightTrigger, 0);
            EXPECT_EQ(state.Gamepad.sThumbLX, -32768);
            EXPECT_EQ(state.Gamepad.sThumbRY, 8000);
        } else {
            EXPECT_EQ(result, user < 4 ? DWORD{ERROR_DEVICE_NOT_CONNECTED} : DWORD{ERROR_BAD_ARGUMENTS});
        }
    }
    EXPECT_EQ(winsim::xinput_get_state_calls(), 6);

    XINPUT_VIBRATION vibration{1000, 2000};
    EXPECT_EQ(set_state(2, &vibration), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(set_state(0, &vibration), DWORD{ERROR_DEVICE_NOT_CONNECTED});
    EXPECT_EQ(set_state(4, &vibration), DWORD{ERROR_BAD_ARGUMENTS});
    EXPECT_EQ(winsim::xinput_set_state_calls(), 3);
    XINPUT_STATE after{};
    ASSERT_EQ(get_state(2, &after), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(after.Gamepad.wButtons, pad.wButtons) << "vibration changes nothing";
}

TEST_F(XInputPadTest, PacketNumberMovesOnlyWhenTheStateChanges) {
    auto packet = [&](DWORD user) {
        XINPUT_STATE state{};
        EXPECT_EQ(get_state(user, &state), DWORD{ERROR_SUCCESS});
        return state.dwPacketNumber;
    };
    XINPUT_GAMEPAD pad{};
    winsim::set_pad(0, true, pad);
    DWORD first = packet(0);
    EXPECT_EQ(packet(0), first) << "reading changes nothing";
    winsim::set_pad(0, true, pad);
    EXPECT_EQ(packet(0), first) << "the same state again";
    pad.bRightTrigger = 1;
    winsim::set_pad(0, true, pad);
    DWORD second = packet(0);
    EXPECT_GT(second, first);
    pad.sThumbRX = -1;
    winsim::set_pad(0, true, pad);
    EXPECT_GT(packet(0), second);

    winsim::set_pad(0, false);
    XINPUT_STATE state{};
    EXPECT_EQ(get_state(0, &state), DWORD{ERROR_DEVICE_NOT_CONNECTED}) << "unplugged";
    winsim::set_pad(1, true, pad);
    EXPECT_EQ(get_state(0, &state), DWORD{ERROR_DEVICE_NOT_CONNECTED}) << "users are separate";
}

TEST_F(XInputPadTest, ResetDisconnectsEveryPad) {
    winsim::set_pad(3, true);
    winsim::reset();
    XINPUT_STATE state{};
    EXPECT_EQ(get_state(3, &state), DWORD{ERROR_DEVICE_NOT_CONNECTED});
    EXPECT_EQ(winsim::xinput_get_state_calls(), 1);
    EXPECT_EQ(LoadLibraryA("xinput1_4.dll"), nullptr) << "and uninstalls the libraries";
}

TEST_F(XInputTest, AStateSetForLaterArrivesWhenTheClockGetsThere) {
    winsim::install_xinput("xinput1_4.dll");
    HMODULE module = LoadLibraryA("xinput1_4.dll");
    const get_state_fn get = bind<get_state_fn>(module, "XInputGetState");
    ASSERT_NE(get, nullptr);
    winsim::set_pad(0, true);
    XINPUT_GAMEPAD a = {};
    a.wButtons = XINPUT_GAMEPAD_A;
    XINPUT_GAMEPAD ab = a;
    ab.wButtons |= XINPUT_GAMEPAD_B;
    winsim::set_pad_later(0, a, 5);
    winsim::set_pad_later(0, ab, 8);
    XINPUT_STATE s = {};
    const auto buttons_at = [&](DWORD ms) {
        winsim::set_tick(ms);
        EXPECT_EQ(get(0, &s), DWORD{ERROR_SUCCESS});
        return s.Gamepad.wButtons;
    };
    EXPECT_EQ(buttons_at(4), 0);
    const DWORD before = s.dwPacketNumber;
    EXPECT_EQ(buttons_at(5), XINPUT_GAMEPAD_A);
    EXPECT_EQ(s.dwPacketNumber, before + 1);
    EXPECT_EQ(buttons_at(30), XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_B);
    EXPECT_EQ(s.dwPacketNumber, before + 2);

    // set_pad takes effect at once and drops what was still to come.
    winsim::set_pad_later(0, XINPUT_GAMEPAD{}, 10);
    winsim::set_pad(0, true, a);
    EXPECT_EQ(buttons_at(100), XINPUT_GAMEPAD_A);
    FreeLibrary(module);
}

// The further entry points, as documented: capabilities, battery, and the unnamed ordinal 100
// whose state alone carries the Guide button.
TEST_F(XInputTest, TheFurtherEntryPointsOnlyWhereInstalledAndAsDocumented) {
    typedef DWORD (*caps_fn)(DWORD, DWORD, XINPUT_CAPABILITIES*);
    typedef DWORD (*battery_fn)(DWORD, BYTE, XINPUT_BATTERY_INFORMATION*);
    winsim::install_xinput("xinput1_4.dll");
    HMODULE module = LoadLibraryA("xinput1_4.dll");
    EXPECT_EQ(GetProcAddress(module, "XInputGetCapabilities"), nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(100)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    winsim::install_xinput_extras("xinput1_4.dll", true, true, true);
    const auto caps = bind<caps_fn>(module, "XInputGetCapabilities");
    const auto battery = bind<battery_fn>(module, "XInputGetBatteryInformation");
    const auto state_ex =
        reinterpret_cast<get_state_fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(100))));
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(state_ex, nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(101)), nullptr);

    XINPUT_CAPABILITIES c{};
    EXPECT_EQ(caps(0, XINPUT_FLAG_GAMEPAD, &c), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    XINPUT_BATTERY_INFORMATION b{0x7F, 0x7F};
    EXPECT_EQ(battery(0, BATTERY_DEVTYPE_GAMEPAD, &b), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(b.BatteryType, 0x00) << "no pad: its battery reads disconnected";
    XINPUT_GAMEPAD guide{};
    guide.wButtons = 0x0400 | XINPUT_GAMEPAD_B;
    winsim::set_pad(0, true, guide);
    winsim::set_pad_capabilities(0, 0x02, 0x0002);
    winsim::set_pad_battery(0, ERROR_SUCCESS, 0x03, 0x01);
    EXPECT_EQ(caps(0, 0x4, &c), static_cast<DWORD>(ERROR_BAD_ARGUMENTS)) << "only XINPUT_FLAG_GAMEPAD is a flag";
    ASSERT_EQ(caps(0, XINPUT_FLAG_GAMEPAD, &c), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(c.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(c.SubType, 0x02);
    EXPECT_EQ(c.Flags, 0x0002);
    ASSERT_EQ(battery(0, BATTERY_DEVTYPE_GAMEPAD, &b), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(b.BatteryType, 0x03);
    EXPECT_EQ(b.BatteryLevel, 0x01);
    winsim::set_pad_battery(0, ERROR_NOT_SUPPORTED, 0, 0);
    EXPECT_EQ(battery(0, BATTERY_DEVTYPE_GAMEPAD, &b), static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << "as Wine answers";
    XINPUT_STATE plain{};
    XINPUT_STATE ex{};
    ASSERT_EQ(bind<get_state_fn>(module, "XInputGetState")(0, &plain), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(state_ex(0, &ex), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(plain.Gamepad.wButtons, XINPUT_GAMEPAD_B);
    EXPECT_EQ(ex.Gamepad.wButtons, 0x0400 | XINPUT_GAMEPAD_B);
    EXPECT_EQ(plain.dwPacketNumber, ex.dwPacketNumber);
    FreeLibrary(module);
}

TEST_F(XInputTest, TheExesPathIsCutToItsBufferAsWindowsCutsIt) {
    winsim::set_exe_path("C:\\Games\\vantorel.exe");
    char out[64];
    EXPECT_EQ(GetModuleFileNameA(nullptr, out, sizeof(out)), 21u);
    EXPECT_STREQ(out, "C:\\Games\\vantorel.exe");
    char small[8];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 8u);
    EXPECT_STREQ(small, "C:\\Game");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
