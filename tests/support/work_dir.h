// A fresh, empty working directory for one test: the program reads and writes top_scores.bin
// in its working directory, so every test that can finish an actuation test runs in its own.
#pragma once

#include <filesystem>

namespace test_support {

class scoped_work_dir {
public:
    scoped_work_dir();  // makes the directory and changes into it
    ~scoped_work_dir();  // changes back and removes it with everything in it
    scoped_work_dir(const scoped_work_dir&) = delete;
    scoped_work_dir& operator=(const scoped_work_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace test_support
