// A whole run of the program, as the runtime's start-up code would begin it. Kept apart so
// that only the tests which run the program need the program's WinMain to link.
#include "user32_internal.h"

namespace winsim {

int run_winmain(int show_cmd) {
    // WinMain takes a writable command line; the program is started without arguments.
    char command_line[1] = {'\0'};
    return WinMain(module_instance(), nullptr, command_line, show_cmd);
}

}  // namespace winsim
