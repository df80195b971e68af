// Loads the real controllers' report descriptors and recorded reports kept in
// tests/fixtures/hid/. Each file holds "source:", "name:", "descriptor:" (hex bytes) and any
// number of "report: <hex> # meaning" lines; a report includes its report-ID byte when the
// descriptor uses IDs.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct hid_report_sample {
    std::vector<unsigned char> bytes;
    std::string meaning;  // the recording's own description, e.g. "... KeyEvent DOWN KEYCODE_BUTTON_A"
};

struct hid_fixture {
    bool ok = false;    // false: the file is missing or a line does not parse
    std::string error;  // why, when not ok
    std::string source;
    std::string name;
    std::vector<unsigned char> descriptor;
    std::vector<hid_report_sample> reports;
};

// file_name is a file of tests/fixtures/hid/, e.g. "asus_gamepad.txt".
hid_fixture load_hid_fixture(const std::string& file_name);

// Every fixture file name, sorted, for tests that run over all of them.
std::vector<std::string> hid_fixture_names();

}  // namespace test_support
