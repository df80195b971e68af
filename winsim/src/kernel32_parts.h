// How winsim's kernel32 files share one reset: each keeps its own state and clears it here.
#pragma once

namespace winsim::internal {

void reset_faults();
void reset_clock();
void reset_heap();
void reset_modules();
void reset_files();

}  // namespace winsim::internal
