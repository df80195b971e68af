// The kernel32 and C-runtime subset the program calls, declared from the documented API.
#pragma once

#include <cstdio>

#include "winsim/types.h"

#define HEAP_ZERO_MEMORY 0x00000008
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);

DWORD GetTickCount();
void Sleep(DWORD ms);
// The high-resolution counter: never fails on Windows XP and later, and its frequency is
// fixed at boot, so it may be read once.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// (a * b) / c in 64 bits, rounded to the nearest integer (halves away from zero); -1 when c is
// 0 or the result does not fit in an int.
int MulDiv(int a, int b, int c);

DWORD GetLastError();
void SetLastError(DWORD error);

HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
#define MAX_PATH 260
// The path of the exe for a null module (winsim's own instance): at most size - 1 characters
// and the terminator; a path that does not fit is cut, returns size, ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size);

// Files: the program uses stdio for contents; replacing and removing go through these.
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);
BOOL DeleteFileA(LPCSTR name);
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
DWORD GetFileAttributesA(LPCSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
// The runtime's fopen with a share mode (share.h): what the program lets others do meanwhile.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
FILE* _fsopen(const char* name, const char* mode, int share_flag);
// The runtime's descriptor of a stdio stream, and the flush of a descriptor's data to the disk.
int _fileno(FILE* stream);
int _commit(int fd);

// Opening a device by its interface path (the only kind of file the program opens this way).
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define OPEN_EXISTING 3
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE template_file);
BOOL CloseHandle(HANDLE handle);

// Wide to 8-bit text. winsim's ANSI code page is 1252 as far as Latin-1 reaches: U+0000 to
// U+007F and U+00A0 to U+00FF map to the same byte, anything else to the default character.
#define CP_ACP 0
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR out, int out_size,
                        LPCSTR default_char, BOOL* used_default);
// 8-bit text in the ANSI code page to wide, with the same size protocol and the same reach.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int count, LPWSTR out, int out_size);

// The runtime's 64-bit calendar time (seconds since 1970), on winsim's clock.
typedef int64_t __time64_t;
__time64_t _time64(__time64_t* out);

// The local date and time of day from the same calendar; winsim's time zone is UTC.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;
void GetLocalTime(LPSYSTEMTIME time);
