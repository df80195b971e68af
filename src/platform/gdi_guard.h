// Guards for GDI state that must be put back or freed before a function returns, on every way
// out: a window's DC, an object selected into a DC, a GDI object or memory DC of ours.
#pragma once

#include "platform/win32.h"

// GetDC of a window, released when the guard ends.
class window_dc {
public:
    explicit window_dc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~window_dc() {
        if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
    }
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Objects selected into a DC for a while: whatever the DC held before the first of them is
// selected again when the guard ends, so that none of ours stays selected where it could be
// deleted. A null object selects nothing (one that could not be made).
class selected_object {
public:
    explicit selected_object(HDC dc) : dc_(dc), first_(nullptr) {}
    selected_object(HDC dc, HGDIOBJ object) : selected_object(dc) { select(object); }
    ~selected_object() {
        if (first_ != nullptr) SelectObject(dc_, first_);
    }
    selected_object(const selected_object&) = delete;
    selected_object& operator=(const selected_object&) = delete;
    void select(HGDIOBJ object) {
        if (object == nullptr || dc_ == nullptr) return;
        HGDIOBJ before = SelectObject(dc_, object);
        if (first_ == nullptr) first_ = before;
    }
    // What the DC held before the first selection; null before any.
    HGDIOBJ first() const { return first_; }

private:
    HDC dc_;
    HGDIOBJ first_;
};

// A brush, font or bitmap of ours, deleted when the guard ends unless handed on (release).
template <typename Handle>
class owned_gdi {
public:
    explicit owned_gdi(Handle handle = nullptr) : handle_(handle) {}
    ~owned_gdi() {
        if (handle_ != nullptr) DeleteObject(handle_);
    }
    owned_gdi(const owned_gdi&) = delete;
    owned_gdi& operator=(const owned_gdi&) = delete;
    Handle get() const { return handle_; }
    // Takes `handle` in place of the one held, which is deleted.
    void reset(Handle handle) {
        if (handle_ != nullptr) DeleteObject(handle_);
        handle_ = handle;
    }
    // The handle is the caller's from here on.
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_;
};

// A memory DC of ours, deleted when the guard ends unless handed on (release).
class owned_dc {
public:
    explicit owned_dc(HDC dc) : dc_(dc) {}
    ~owned_dc() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    owned_dc(const owned_dc&) = delete;
    owned_dc& operator=(const owned_dc&) = delete;
    HDC get() const { return dc_; }
    HDC release() {
        HDC dc = dc_;
        dc_ = nullptr;
        return dc;
    }

private:
    HDC dc_;
};
