// gdi32's handle table: brushes, fonts, bitmaps and device contexts, the stock objects and the
// system colours, selection, deletion and the accounting that tests read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "gdi32_internal.h"

namespace winsim::gdi {
namespace {

// Handles are numbers from one increasing range, never reused within a run: a handle inside
// the range that is not in the table was deleted, anything outside it was never ours.
constexpr uintptr_t first_handle = 0x00C00000;
constexpr uintptr_t handle_step = 0x10;

constexpr int sys_color_count = 31;

// The Windows 10 default scheme. COLORREF values (0x00BBGGRR); index 25 is unused.
constexpr COLORREF sys_colors[sys_color_count] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

struct table {
    std::unordered_map<uintptr_t, object> objects;
    uintptr_t next = first_handle;
    size_t counted = 0;  // live objects the program created
    std::vector<std::string> misuses;
    HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ sys_brushes[sys_color_count] = {};
    HGDIOBJ default_bitmap = nullptr;  // the 1x1 monochrome bitmap a new memory DC holds
    bool stocked = false;
};

void make_stock_objects();

// The stock objects exist from the first call on, even before a test's first reset().
table& t() {
    static table instance;
    if (!instance.stocked) {
        instance.stocked = true;
        make_stock_objects();
    }
    return instance;
}

uintptr_t key(HGDIOBJ handle) { return reinterpret_cast<uintptr_t>(handle); }

HGDIOBJ add(object&& o) {
    table& tab = t();
    const uintptr_t id = tab.next;
    tab.next += handle_step;
    if (!o.stock && !(o.k == kind::dc && o.dc.window != nullptr)) ++tab.counted;
    tab.objects.emplace(id, std::move(o));
    return reinterpret_cast<HGDIOBJ>(id);
}

void remove(HGDIOBJ handle) {
    table& tab = t();
    auto it = tab.objects.find(key(handle));
    if (it == tab.objects.end()) return;
    const object& o = it->second;
    if (!o.stock && !(o.k == kind::dc && o.dc.window != nullptr)) --tab.counted;
    tab.objects.erase(it);
}

object make_brush(COLORREF color, bool stock, bool hollow = false) {
    object o;
    o.k = kind::brush;
    o.stock = stock;
    o.color = color;
    o.hollow = hollow;
    return o;
}

object make_font(font_desc desc, bool stock) {
    object o;
    o.k = kind::font;
    o.stock = stock;
    o.font = std::move(desc);
    return o;
}

object make_bitmap(int width, int height, bool monochrome, bool stock) {
    object o;
    o.k = kind::bitmap;
    o.stock = stock;
    o.bits = std::make_unique<surface>();
    o.bits->monochrome = monochrome;
    o.bits->resize(width, height);
    return o;
}

object make_dc(HWND window) {
    object o;
    o.k = kind::dc;
    o.dc.window = window;
    o.dc.bitmap = window ? nullptr : t().default_bitmap;
    o.dc.font = t().stock[SYSTEM_FONT];
    o.dc.brush = t().stock[WHITE_BRUSH];
    return o;
}

void make_stock_objects() {
    table& tab = t();
    tab.stock[WHITE_BRUSH] = add(make_brush(0xFFFFFF, true));
    tab.stock[LTGRAY_BRUSH] = add(make_brush(0xC0C0C0, true));
    tab.stock[GRAY_BRUSH] = add(make_brush(0x808080, true));
    tab.stock[DKGRAY_BRUSH] = add(make_brush(0x404040, true));
    tab.stock[BLACK_BRUSH] = add(make_brush(0x000000, true));
    tab.stock[NULL_BRUSH] = add(make_brush(0x000000, true, true));
    font_desc system;
    system.height = 16;
    system.weight = FW_BOLD;
    system.face = "System";
    tab.stock[SYSTEM_FONT] = add(make_font(system, true));
    font_desc gui;
    gui.height = -11;
    gui.weight = FW_NORMAL;
    gui.face = "MS Shell Dlg";
    tab.stock[DEFAULT_GUI_FONT] = add(make_font(gui, true));
    tab.default_bitmap = add(make_bitmap(1, 1, true, true));
    for (int i = 0; i < sys_color_count; ++i) {
        if (i != 25) tab.sys_brushes[i] = add(make_brush(sys_colors[i], true));
    }
}

bool is_selected_anywhere(HGDIOBJ handle, const object& o) {
    if (o.k == kind::bitmap) return o.selected_in != nullptr;
    for (const auto& [id, other] : t().objects) {
        if (other.k != kind::dc) continue;
        if (other.dc.font == handle || other.dc.brush == handle) return true;
    }
    return false;
}

// Narrow copy of a face name as a log reader sees it; LF_FACESIZE holds 31 characters.
std::string narrow_face(LPCWSTR face) {
    std::string out;
    if (!face) return out;
    for (size_t i = 0; face[i] != 0 && i < 31; ++i) {
        const wchar_t c = face[i];
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace

std::string describe(HGDIOBJ handle) {
    char text[32];
    std::snprintf(text, sizeof(text), "%#llx", static_cast<unsigned long long>(key(handle)));
    return text;
}

void record_misuse(const char* who, HGDIOBJ handle, const char* what) {
    t().misuses.push_back(std::string(who) + "(" + describe(handle) + "): " + what);
}

object* find(HGDIOBJ handle, const char* who) {
    if (!handle) return nullptr;
    table& tab = t();
    auto it = tab.objects.find(key(handle));
    if (it != tab.objects.end()) return &it->second;
    const uintptr_t k = key(handle);
    const bool ours = k >= first_handle && k < tab.next && (k - first_handle) % handle_step == 0;
    record_misuse(who, handle, ours ? "the object was already deleted" : "not a GDI object");
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

object* find_dc(HDC hdc, const char* who) {
    object* o = find(hdc, who);
    if (o && o->k != kind::dc) {
        record_misuse(who, hdc, "not a device context");
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return o;
}

surface* target(HDC hdc, const char* who) {
    object* dc = find_dc(hdc, who);
    if (!dc) return nullptr;
    if (dc->dc.window) return window_surface(dc->dc.window);
    auto it = t().objects.find(key(dc->dc.bitmap));
    return it == t().objects.end() ? nullptr : it->second.bits.get();
}

const font_desc& dc_font(const object& dc) {
    auto it = t().objects.find(key(dc.dc.font));
    if (it != t().objects.end()) return it->second.font;
    return t().objects.find(key(t().stock[SYSTEM_FONT]))->second.font;
}

HDC make_window_dc(HWND hwnd) { return static_cast<HDC>(add(make_dc(hwnd))); }

void drop_window_dc(HDC hdc) { remove(hdc); }

namespace {

struct pooled {
    uint32_t* data;
    size_t size;
};
constexpr size_t pool_limit = 4;
// Plain globals with no destructor: blocks still pooled at exit stay reachable, and a surface
// freed by a static destructor can still give its block back.
pooled pool[pool_limit];
size_t pooled_count = 0;

}  // namespace

pixel_buffer::pixel_buffer(size_t count) : size_(count) {
    if (count == 0) return;
    for (size_t i = pooled_count; i-- > 0;) {
        if (pool[i].size == count) {
            data_ = pool[i].data;
            std::copy(pool + i + 1, pool + pooled_count, pool + i);
            --pooled_count;
            std::memset(data_, 0, count * sizeof(uint32_t));
            return;
        }
    }
    data_ = new uint32_t[count]();
}

pixel_buffer::~pixel_buffer() { release(); }

pixel_buffer::pixel_buffer(pixel_buffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

pixel_buffer& pixel_buffer::operator=(pixel_buffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void pixel_buffer::copy_from(const pixel_buffer& other) {
    if (size_ != other.size_) *this = pixel_buffer(other.size_);
    if (size_ != 0) std::memcpy(data_, other.data_, size_ * sizeof(uint32_t));
}

void pixel_buffer::release() {
    if (!data_) return;
    // The most recently freed sizes are the ones a paint asks for again: the oldest goes.
    if (pooled_count == pool_limit) {
        delete[] pool[0].data;
        std::copy(pool + 1, pool + pool_limit, pool);
        --pooled_count;
    }
    pool[pooled_count++] = pooled{data_, size_};
    data_ = nullptr;
    size_ = 0;
}

void surface::resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width && h == height) return;
    pixel_buffer fresh(static_cast<size_t>(w) * static_cast<size_t>(h));
    const int keep_w = std::min(w, width), keep_h = std::min(h, height);
    for (int y = 0; y < keep_h; ++y) {
        std::memcpy(fresh.data() + static_cast<size_t>(y) * static_cast<size_t>(w), row(y),
                    static_cast<size_t>(keep_w) * sizeof(uint32_t));
    }
    pixels = std::move(fresh);
    width = w;
    height = h;
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    return t().stock[index];
}

DWORD GetSysColor(int index) {
    if (index < 0 || index >= sys_color_count) return 0;
    return sys_colors[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= sys_color_count) return nullptr;
    return static_cast<HBRUSH>(t().sys_brushes[index]);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (winsim::should_fail(winsim::api::CreateSolidBrush)) return nullptr;
    // Only the low 24 bits name a colour; the top byte selects palette forms we do not model.
    return static_cast<HBRUSH>(add(make_brush(color & 0x00FFFFFF, false)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCWSTR face_name) {
    (void)escapement;
    (void)orientation;
    (void)out_precision;
    (void)clip_precision;
    (void)quality;
    (void)pitch_and_family;
    if (winsim::should_fail(winsim::api::CreateFontW)) return nullptr;
    font_desc desc;
    desc.height = height;
    desc.width = width;
    desc.weight = weight;
    desc.italic = italic != 0;
    desc.underline = underline != 0;
    desc.strike_out = strike_out != 0;
    desc.charset = charset;
    desc.face = narrow_face(face_name);
    return static_cast<HFONT>(add(make_font(std::move(desc), false)));
}

HDC CreateCompatibleDC(HDC hdc) {
    // A null hdc means "compatible with the screen", which every DC here is.
    if (hdc && !find_dc(hdc, "CreateCompatibleDC")) return nullptr;
    if (winsim::should_fail(winsim::api::CreateCompatibleDC)) return nullptr;
    return static_cast<HDC>(add(make_dc(nullptr)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    object* dc = find_dc(hdc, "CreateCompatibleBitmap");
    if (!dc) {
        if (!hdc) SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (winsim::should_fail(winsim::api::CreateCompatibleBitmap)) return nullptr;
    // A memory DC's bitmap decides the format: the 1x1 monochrome one that a fresh memory DC
    // holds gives a monochrome bitmap, the classic mistake of passing the memory DC here.
    bool monochrome = false;
    if (!dc->dc.window) {
        auto it = t().objects.find(key(dc->dc.bitmap));
        monochrome = it != t().objects.end() && it->second.bits->monochrome;
    }
    if (width == 0 || height == 0) return static_cast<HBITMAP>(add(make_bitmap(1, 1, true, false)));
    return static_cast<HBITMAP>(add(make_bitmap(width, height, monochrome, false)));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    object* dc = find_dc(hdc, "SelectObject");
    if (!dc || !obj) return nullptr;
    object* o = find(obj, "SelectObject");
    if (!o) return nullptr;
    HGDIOBJ previous = nullptr;
    switch (o->k) {
        case kind::brush:
            previous = dc->dc.brush;
            dc->dc.brush = obj;
            return previous;
        case kind::font:
            previous = dc->dc.font;
            dc->dc.font = obj;
            return previous;
        case kind::bitmap: {
            if (dc->dc.window) return nullptr;  // only memory DCs hold bitmaps
            previous = dc->dc.bitmap;
            if (obj == previous) return previous;
            if (!o->stock && o->selected_in) {
                record_misuse("SelectObject", obj, "the bitmap is already selected into another device context");
                return nullptr;
            }
            auto old = t().objects.find(key(previous));
            if (old != t().objects.end()) old->second.selected_in = nullptr;
            if (!o->stock) o->selected_in = hdc;
            dc->dc.bitmap = obj;
            return previous;
        }
        case kind::dc:
            break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ obj) {
    if (!obj) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    object* o = find(obj, "DeleteObject");
    if (!o) return FALSE;
    // Deleting a stock object or a system colour brush is documented as harmless.
    if (o->stock) return TRUE;
    if (o->k == kind::dc) {
        record_misuse("DeleteObject", obj, "a device context is released with DeleteDC or ReleaseDC");
        return FALSE;
    }
    if (is_selected_anywhere(obj, *o)) {
        // Windows refuses a selected bitmap and leaves other kinds dangling; refusing them all
        // keeps the object counted, so the leak shows as well.
        record_misuse("DeleteObject", obj, "the object is still selected into a device context");
        return FALSE;
    }
    remove(obj);
    return TRUE;
}

BOOL DeleteDC(HDC hdc) {
    object* dc = find_dc(hdc, "DeleteDC");
    if (!dc) return FALSE;
    if (dc->dc.window) {
        record_misuse("DeleteDC", hdc, "a window's device context is released with ReleaseDC");
        return FALSE;
    }
    auto bitmap = t().objects.find(key(dc->dc.bitmap));
    if (bitmap != t().objects.end() && !bitmap->second.stock) {
        // Windows frees the DC and the bitmap survives; the program still owes its DeleteObject.
        record_misuse("DeleteDC", hdc, "a bitmap is still selected; select the original one back first");
        bitmap->second.selected_in = nullptr;
    }
    remove(hdc);
    return TRUE;
}

namespace winsim {

size_t live_gdi_objects() { return t().counted; }

const std::vector<std::string>& gdi_misuses() { return t().misuses; }

bool gdi_object_alive(HGDIOBJ obj) { return obj && t().objects.count(key(obj)) != 0; }

bool get_font(HGDIOBJ font, font_info* out) {
    auto it = t().objects.find(key(font));
    if (!font || it == t().objects.end() || it->second.k != gdi::kind::font) return false;
    if (out) *out = it->second.font;
    return true;
}

namespace internal {

void reset_gdi32() {
    gdi::reset_frames();
    table& tab = t();
    tab.objects.clear();
    tab.next = first_handle;
    tab.counted = 0;
    tab.misuses.clear();
    tab.stocked = false;
    t();
}

}  // namespace internal
}  // namespace winsim
