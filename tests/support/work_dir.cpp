#include "support/work_dir.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace test_support {

scoped_work_dir::scoped_work_dir() : previous_(std::filesystem::current_path()) {
    // mkdtemp names it uniquely, so parallel ctest runs of the same test never share one.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary working directory";
        return;
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

scoped_work_dir::~scoped_work_dir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace test_support
