#include "internal.h"

namespace winsim {

void reset() {
    internal::reset_kernel32();
    internal::reset_gdi32();
    internal::reset_user32();
    internal::reset_rawinput();
    internal::reset_xinput();
    internal::reset_hidpi();
}

}  // namespace winsim
