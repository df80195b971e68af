// Replacing a file in the working directory whole: the new contents go to a temporary file
// first and take the old file's place in one move, so a failed or interrupted write never
// leaves a truncated file behind.
#pragma once

#include <cstddef>

enum class file_replace_result { replaced, read_only, failed };

// Writes `size` bytes to `temp_path`, commits them to the disk and moves them over `path`.
// A read-only `path` is left alone and nothing is written. On any failure the temporary file
// is removed and `path` is left as it was.
file_replace_result replace_file_whole(const char* temp_path, const char* path, const void* data, size_t size);
