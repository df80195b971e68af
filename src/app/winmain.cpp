#include <cstdlib>

#include "app/actuation_run.h"
#include "app/controller.h"
#include "app/controller_choice.h"
#include "app/frames.h"
#include "app/main_window.h"
#include "app/main_window_create.h"
#include "mapping/mapping_table.h"
#include "platform/diag.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_cmd) {
    // The record is large (about 230 KB, most of it the report and press stamps and the kept
    // frame); it lives on the heap so a small stack is no concern, and calloc gives the
    // all-zero start the program relies on.
    auto* state = static_cast<monitor_state*>(std::calloc(1, sizeof(monitor_state)));
    if (state == nullptr) {
        return 1;
    }

    if (!register_main_window_class(instance)) {
        diag_line("Failed to register window class: error=%lu\n", static_cast<unsigned long>(GetLastError()));
        std::free(state);
        return 1;
    }

    HMENU menu_bar = create_controller_menu_bar(&state->choice.menu);
    HWND hwnd = create_main_window(state, instance, menu_bar);
    if (hwnd == nullptr) {
        diag_line("Failed to create window: error=%lu\n", static_cast<unsigned long>(GetLastError()));
        // A menu that no window took is the program's to destroy.
        if (menu_bar != nullptr) DestroyMenu(menu_bar);
        std::free(state);
        return 1;
    }

    register_raw_input(state);
    load_user_pad_rows(&state->pad_rows);
    discover_controller(state);
    fit_main_window(state);
    begin_controller_choice(state);
    init_mapping(&state->mapping);
    state->mapping_window_shown = 0;
    state->mapping_hwnd = nullptr;
    load_scores(state);

    ShowWindow(hwnd, show_cmd);
    // The first frame; the frame timer then runs only while something waits to be drawn.
    mark_view_dirty(state);

    MSG msg = {};
    int exit_code = 0;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exit_code = static_cast<int>(msg.wParam);
            break;
        }
        // -1 leaves msg as it was: dispatching it would replay a stale message forever.
        if (got == -1) {
            diag_line("Message loop failed\n");
            exit_code = 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    release_resources(state);
    // The mapping window, if any, keeps a pointer to the record until the process ends; it
    // gets no more messages once the loop is over, so the record can go now.
    std::free(state);
    return exit_code;
}
