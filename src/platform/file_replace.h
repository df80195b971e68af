// Replacing a file in the working directory whole: the new contents go to a temporary file
// first and take the old file's place in one move, so a failed or interrupted write never
// leaves a truncated file behind.
#pragma once

#include <cstddef>

// Writes `size` bytes to `temp_path`, commits them to the disk and moves them over `path`.
// On any failure the temporary file is removed, `path` is left as it was, and false returned;
// *out_of_room (when given) then says whether the disk had no room for the bytes.
bool replace_file_whole(const char* temp_path, const char* path, const void* data, size_t size,
                        bool* out_of_room = nullptr);
