#include "input/xinput_binding.h"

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
