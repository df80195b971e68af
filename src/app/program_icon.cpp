#include "app/program_icon.h"

#include "app/resource_ids.h"

program_icons load_program_icons(HINSTANCE instance) {
    program_icons icons = {};
    // The icon resource holds 16, 32, 48 and 256 px; the system picks the nearest to each size.
    icons.icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VANTOREL), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    icons.small_icon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VANTOREL), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    return icons;
}
