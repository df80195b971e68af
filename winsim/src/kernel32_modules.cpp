// Modules: the program's own instance and the table of loadable XInput libraries that
// LoadLibraryA, GetProcAddress and FreeLibrary work over.
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "internal.h"
#include "kernel32_parts.h"
#include "xinput_parts.h"

namespace winsim {
namespace {

HINSTANCE const own_instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00400000));
// user32.dll is loaded in every GUI process: found by name, never really loaded or freed.
HMODULE const user32_module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7ffc00000000ull));
const char user32_name[] = "user32.dll";

struct installed_library {
    bool has_get_state = true;
    bool has_set_state = true;
    bool has_capabilities = false;
    bool has_battery = false;
    bool has_state_ex = false;
    int loads = 0;
    int frees = 0;
};

struct loaded_library {
    std::string name;  // key into `installed`
    int refs = 0;
};

std::map<std::string, installed_library> installed;  // by normalised name
std::map<HMODULE, loaded_library> loaded;
uintptr_t next_module = 0;
// Where the program's exe is, as GetModuleFileNameA gives it; a test may move it.
std::string exe_path = "C:\\Program Files\\Vantorel\\vantorel.exe";

// Windows matches module names case-insensitively and appends ".dll" to a bare name.
std::string normalised(const char* name) {
    std::string out;
    for (const char* p = name; *p; ++p)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (out.find('.') == std::string::npos) out += ".dll";
    return out;
}

HMODULE new_module_handle() {
    // Each load after a full unload gets a new handle, so a stale handle is never mistaken for a live one.
    ++next_module;
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7ff800000000ull + next_module * 0x10000));
}

HMODULE find_loaded(const std::string& name) {
    for (auto& entry : loaded)
        if (entry.second.name == name) return entry.first;
    return nullptr;
}

FARPROC as_farproc(void (*fn)()) { return reinterpret_cast<FARPROC>(fn); }

}  // namespace

HINSTANCE module_instance() { return own_instance; }

void install_xinput(const char* dll_name, bool has_get_state, bool has_set_state) {
    if (!dll_name) return;
    installed_library& lib = installed[normalised(dll_name)];
    lib.has_get_state = has_get_state;
    lib.has_set_state = has_set_state;
}

void install_xinput_extras(const char* dll_name, bool has_capabilities, bool has_battery, bool has_state_ex) {
    if (!dll_name) return;
    installed_library& lib = installed[normalised(dll_name)];
    lib.has_capabilities = has_capabilities;
    lib.has_battery = has_battery;
    lib.has_state_ex = has_state_ex;
}

int library_loads(const char* dll_name) {
    auto it = installed.find(normalised(dll_name ? dll_name : ""));
    return it == installed.end() ? 0 : it->second.loads;
}

int library_frees(const char* dll_name) {
    auto it = installed.find(normalised(dll_name ? dll_name : ""));
    return it == installed.end() ? 0 : it->second.frees;
}

void set_exe_path(const char* path) { exe_path = path ? path : ""; }

int loaded_libraries() {
    int refs = 0;
    for (auto& entry : loaded) refs += entry.second.refs;
    return refs;
}

namespace internal {

FARPROC xinput_entry(HMODULE module, const char* name) {
    auto it = loaded.find(module);
    if (it == loaded.end() || !name) return nullptr;
    const installed_library& lib = installed[it->second.name];
    // Casting through void(*)() is the conversion the compilers accept without a warning.
    if (lib.has_get_state && std::strcmp(name, "XInputGetState") == 0)
        return as_farproc(reinterpret_cast<void (*)()>(&xinput_get_state));
    if (lib.has_set_state && std::strcmp(name, "XInputSetState") == 0)
        return as_farproc(reinterpret_cast<void (*)()>(&xinput_set_state));
    if (lib.has_capabilities && std::strcmp(name, "XInputGetCapabilities") == 0)
        return as_farproc(reinterpret_cast<void (*)()>(&xinput_get_capabilities));
    if (lib.has_battery && std::strcmp(name, "XInputGetBatteryInformation") == 0)
        return as_farproc(reinterpret_cast<void (*)()>(&xinput_get_battery_information));
    return nullptr;
}

FARPROC xinput_ordinal(HMODULE module, uintptr_t ordinal) {
    auto it = loaded.find(module);
    if (it == loaded.end()) return nullptr;
    const installed_library& lib = installed[it->second.name];
    // Ordinal 100: XInputGetStateEx, exported by number only.
    if (lib.has_state_ex && ordinal == 100) return as_farproc(reinterpret_cast<void (*)()>(&xinput_get_state_ex));
    return nullptr;
}

void reset_modules() {
    installed.clear();
    exe_path = "C:\\Program Files\\Vantorel\\vantorel.exe";
    loaded.clear();
    // next_module keeps counting, so a handle kept from an earlier test stays unknown.
}

}  // namespace internal
}  // namespace winsim

HMODULE GetModuleHandleA(LPCSTR name) {
    if (!name) return winsim::own_instance;
    if (winsim::normalised(name) == winsim::user32_name) return winsim::user32_module;
    HMODULE module = winsim::find_loaded(winsim::normalised(name));
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return winsim::own_instance;
    // Library names are ASCII; anything wider cannot name a loaded module.
    std::string narrow;
    for (const WCHAR* p = name; *p; ++p) {
        if (*p > 0x7f) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        narrow += static_cast<char>(*p);
    }
    return GetModuleHandleA(narrow.c_str());
}

HMODULE LoadLibraryA(LPCSTR name) {
    if (winsim::should_fail(winsim::api::LoadLibraryA)) return nullptr;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = winsim::normalised(name);
    if (key == winsim::user32_name) return winsim::user32_module;
    auto lib = winsim::installed.find(key);
    if (lib == winsim::installed.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = winsim::find_loaded(key);
    if (!module) {
        module = winsim::new_module_handle();
        winsim::loaded[module] = winsim::loaded_library{key, 0};
    }
    ++winsim::loaded[module].refs;
    ++lib->second.loads;
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == winsim::user32_module) {
        FARPROC entry = reinterpret_cast<uintptr_t>(name) < 0x10000 ? nullptr : winsim::internal::user32_entry(name);
        if (!entry) SetLastError(ERROR_PROC_NOT_FOUND);
        return entry;
    }
    if (winsim::loaded.find(module) == winsim::loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A value below 0x10000 is an ordinal, not a string.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000) {
        FARPROC entry = winsim::internal::xinput_ordinal(module, reinterpret_cast<uintptr_t>(name));
        if (!entry) SetLastError(ERROR_PROC_NOT_FOUND);
        return entry;
    }
    FARPROC entry = winsim::internal::xinput_entry(module, name);
    if (!entry) SetLastError(ERROR_PROC_NOT_FOUND);
    return entry;
}

BOOL FreeLibrary(HMODULE module) {
    if (module == winsim::user32_module) return TRUE;
    auto it = winsim::loaded.find(module);
    if (it == winsim::loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ++winsim::installed[it->second.name].frees;
    if (--it->second.refs == 0) winsim::loaded.erase(it);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
    if (module != nullptr && module != winsim::own_instance) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (out == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string& path = winsim::exe_path;
    // A buffer too small gets the path cut and terminated, the size returned, and the error set.
    if (path.size() >= size) {
        std::memcpy(out, path.data(), size - 1);
        out[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
