#include "input/xinput_binding.h"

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

void clear_binding(monitor_state* state) {
    state->xinput_module = nullptr;
    state->xinput_get_state = nullptr;
    state->xinput_set_state = nullptr;
}

}  // namespace

void load_xinput(monitor_state* state) {
    // A library already held would otherwise be lost with its handle.
    if (state->xinput_module != nullptr) FreeLibrary(state->xinput_module);
    clear_binding(state);
    state->xinput_user = 0;

    for (const char* name : xinput_library_names) {
        HMODULE module = LoadLibraryA(name);
        if (module == nullptr) continue;
        state->xinput_module = module;
        state->xinput_get_state = entry_point<xinput_get_state_fn>(module, "XInputGetState");
        state->xinput_set_state = entry_point<xinput_set_state_fn>(module, "XInputSetState");
        if (state->xinput_get_state != nullptr && state->xinput_set_state != nullptr) return;
        // A library without both entry points is not a usable XInput; keep looking.
        FreeLibrary(module);
        clear_binding(state);
    }
}
