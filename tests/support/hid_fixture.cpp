#include "support/hid_fixture.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace test_support {
namespace {

std::string fixture_dir() { return std::string(VANTOREL_TEST_FIXTURES) + "/hid/"; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool parse_hex(const std::string& text, std::vector<unsigned char>& out) {
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) {
        if (byte.size() != 2 || !std::isxdigit(static_cast<unsigned char>(byte[0])) ||
            !std::isxdigit(static_cast<unsigned char>(byte[1]))) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
    }
    return true;
}

}  // namespace

hid_fixture load_hid_fixture(const std::string& file_name) {
    hid_fixture f;
    std::ifstream in(fixture_dir() + file_name);
    if (!in) {
        f.error = "cannot open " + fixture_dir() + file_name;
        return f;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t colon = line.find(':');
        if (trim(line).empty()) continue;
        if (colon == std::string::npos) {
            f.error = file_name + ":" + std::to_string(number) + ": no key";
            return f;
        }
        const std::string key = line.substr(0, colon);
        const std::string rest = line.substr(colon + 1);
        if (key == "source") {
            f.source = trim(rest);
        } else if (key == "name") {
            f.name = trim(rest);
        } else if (key == "descriptor") {
            if (!parse_hex(rest, f.descriptor)) {
                f.error = file_name + ":" + std::to_string(number) + ": bad descriptor hex";
                return f;
            }
        } else if (key == "report") {
            const size_t hash = rest.find('#');
            hid_report_sample sample;
            if (!parse_hex(rest.substr(0, hash), sample.bytes) || sample.bytes.empty()) {
                f.error = file_name + ":" + std::to_string(number) + ": bad report hex";
                return f;
            }
            if (hash != std::string::npos) sample.meaning = trim(rest.substr(hash + 1));
            f.reports.push_back(sample);
        } else {
            f.error = file_name + ":" + std::to_string(number) + ": unknown key " + key;
            return f;
        }
    }
    if (f.descriptor.empty()) {
        f.error = file_name + ": no descriptor";
        return f;
    }
    f.ok = true;
    return f;
}

std::vector<std::string> hid_fixture_names() {
    std::vector<std::string> names;
    DIR* dir = opendir(fixture_dir().c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
