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

DWORD GetLastError();
void SetLastError(DWORD error);

HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// Files: the program uses stdio for contents; replacing and removing go through these.
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);
BOOL DeleteFileA(LPCSTR name);
// The runtime's descriptor of a stdio stream, and the flush of a descriptor's data to the disk.
int _fileno(FILE* stream);
int _commit(int fd);

// The runtime's 64-bit calendar time (seconds since 1970), on winsim's clock.
typedef int64_t __time64_t;
__time64_t _time64(__time64_t* out);
