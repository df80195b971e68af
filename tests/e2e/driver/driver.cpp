// vdriver: drives and inspects another process's windows from inside the same
// Wine prefix, so that the end-to-end scripts can see what a user sees.
//
// Every command prints key=value lines on stdout and exits 0 on success, 1 when
// what was asked for is not there (window missing, timeout), 2 on bad usage.
// Window handles are printed and taken in hexadecimal.

#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct command {
    const char* name;
    int required_args;
    const char* arguments;
    // Continuation lines after '\n' are printed under the first one.
    const char* help;
    command_fn run;
};

const command commands[] = {
    {"find", 2, "CLASS TITLE [timeout_ms]", "wait for a top-level window (TITLE '-' = any)", cmd_find},
    {"info", 1, "HWND", "client size, window rect, visibility, pid", cmd_info},
    {"child", 2, "HWND ID", "a child control's class, text, visibility", cmd_child},
    {"listitem", 3, "HWND ID INDEX", "a list box's item count and the text of one item", cmd_listitem},
    {"text", 2, "HWND ID", "GetDlgItemText of a control", cmd_text},
    {"click", 3, "HWND X Y", "post a left click at client X,Y", cmd_click},
    {"clicktiles", 5, "HWND X Y DELAY_MS N [source]", "post a click, wait, then classify tiles 0..N-1",
     cmd_clicktiles},
    {"bmclick", 2, "HWND ID", "send BM_CLICK to a child button", cmd_bmclick},
    {"wheel", 2, "HWND DELTA [N]", "post N WM_MOUSEWHEEL of DELTA over the window", cmd_wheel},
    {"key", 2, "HWND VK [N [GAP_MS]]", "post WM_KEYDOWN/WM_KEYUP (VK decimal or a letter), N times", cmd_key},
    {"close", 1, "HWND", "post WM_CLOSE", cmd_close},
    {"resize", 3, "HWND W H", "make the client area W by H", cmd_resize},
    {"paint", 2, "HWND N", "invalidate+update N times, per-frame timings", cmd_paint},
    {"shot", 2, "HWND FILE [window|screen|print]", "dump the client area as a binary PPM", cmd_shot},
    {"pixel", 3, "HWND X Y [source]", "one client pixel as RRGGBB", cmd_pixel},
    {"count", 6, "HWND L T R B RRGGBB [source]", "pixels of that colour in the rectangle", cmd_count},
    {"controls", 1, "HWND [source]", "each shown control: its border and text on the screen", cmd_controls},
    {"dark", 5, "HWND L T R B [max] [source]", "pixels with every channel below max (default 96)", cmd_dark},
    {"tiles", 2, "HWND N [source]", "colour class of tiles 0..N-1 (R W G M or ?)", cmd_tiles},
    {"gui", 1, "HWND", "GDI/USER objects and memory of the window's process", cmd_gui},
    {"dpi", 1, "HWND", "the window's DPI and awareness, the system DPI", cmd_dpi},
    {"devices", 0, "", "the raw-input device list", cmd_devices},
    {"waitdev", 2, "USAGE timeout_ms",
     "wait for a HID device of page 1 and this usage;\nits vid, pid, product and manufacturer", cmd_waitdev},
    {"launch", 3, "EXE CLASS timeout_ms", "start EXE, ms until its CLASS window is visible", cmd_launch},
    {"textmatch", 14, "HWND L T R B CL CT CR CB FORMAT HEIGHT WEIGHT RRGGBB TEXT [RRGGBB]",
     "draw TEXT (\\n for a line break) in Arial as the program\ndoes, in L T R B, and count the pixels of CL CT CR CB "
     "that\ndiffer from the window's\n(a trailing RRGGBB: on that background, not the view's grey)",
     cmd_textmatch},
    {"readtext", 10, "HWND L T R B HEIGHT WEIGHT RRGGBB PREFIX CHARSET",
     "read a left-aligned line that starts with PREFIX, one\ncharacter of CHARSET at a time, by drawing each "
     "candidate",
     cmd_readtext},
    {"rawwatch", 1, "MS [quiet]", "print (or only count) the HID reports of joysticks and pads", cmd_rawwatch},
    {"devwatch", 1, "MS",
     "print the joystick and pad arrivals and removals as they come,\nwhat the platform then says of their handles, "
     "and XInput's users",
     cmd_devwatch},
    {"xinput", 0, "[watch_ms]", "XInputGetState of users 0 to 3 (then watch user 0)", cmd_xinput},
    {"ask", 2, "HWND MSG", "SendMessage MSG (decimal or 0x..) and print its result", cmd_ask},
    {"hold", 2, "FILE MS [RELEASE_FILE]",
     "open FILE with share mode 0 and keep it open for MS,\nor until RELEASE_FILE exists", cmd_hold},
    {"latency", 7, "HWND X Y FIFO ON OFF N",
     "N times: write the line ON to the controller's FIFO and\ntime until client pixel X,Y turns red on the screen, "
     "then\nOFF until it is red no more",
     cmd_latency},
    {"follow", 5, "HWND N PATTERN LIMIT_MS WAIT_MS",
     "wait for user 0's XInput state to change, then\nfor tiles 0..N-1 to read PATTERN; ms between the two",
     cmd_follow},
};

// The name and arguments take the first column; longer ones put their help on the next line.
const int help_column = 38;

int usage() {
    std::fputs("usage: vdriver COMMAND ...\n", stderr);
    for (const command& c : commands) {
        int used = std::fprintf(stderr, "  %s%s%s", c.name, c.arguments[0] ? " " : "", c.arguments);
        for (const char* line = c.help; line != nullptr;) {
            const char* end = std::strchr(line, '\n');
            const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
            if (used > help_column) {
                std::fputc('\n', stderr);
                used = 0;
            }
            std::fprintf(stderr, "%*s%.*s\n", help_column + 1 - used, "", length, line);
            used = 0;
            line = end ? end + 1 : nullptr;
        }
    }
    return 2;
}

}  // namespace

int command_args::num(int i) const { return static_cast<int>(std::strtol(words[i], nullptr, 0)); }

unsigned long command_args::rgb(int i) const { return std::strtoul(words[i], nullptr, 16); }

HWND command_args::hwnd(int i) const {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(words[i], nullptr, 16)));
}

bool alive(HWND hwnd) {
    if (IsWindow(hwnd)) return true;
    std::printf("error=no such window\n");
    return false;
}

void print_hwnd(const char* key, HWND hwnd) {
    std::printf("%s=%llx\n", key, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const command& c : commands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        const command_args args = {argc - 2, argv + 2};
        if (args.count < c.required_args) return usage();
        return c.run(args);
    }
    return usage();
}
