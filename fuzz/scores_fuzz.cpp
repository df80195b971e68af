// Arbitrary bytes as top_scores.bin, in any state another program or the user can leave it in:
// load_scores takes whatever the file holds, record_score enters results into it, and after
// each result the file is either one whole 168-byte image of the table or exactly what it was.
// The first byte chooses the state: no file, the bytes, a directory of that name, the bytes
// held open by another program (let go before a chosen result, or never), read-only, and a
// failing replace, flush or temporary file. Bytes past the results play a speed test through
// its button, presses, cancel and end, whose count is entered as the others are; at the end the
// table a failed save still owes is written once more, under the same rule.
// coverage: src/actuation/score_rules.cpp src/actuation/score_file.cpp src/app/actuation_run.cpp src/platform/file_replace.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "actuation/score_rules.h"
#include "app/actuation_run.h"
#include "winsim/control.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "scores_fuzz: %s\n", what);
        std::abort();
    }
}

const char file_name[] = "top_scores.bin";
const char temp_name[] = "top_scores.bin.tmp";

void put_file(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(file_name, "wb");
    require(file != nullptr, "cannot create the input file");
    require(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the input file");
    require(std::fclose(file) == 0, "cannot close the input file");
}

// The file's bytes, or nothing for no regular file.
std::vector<unsigned char> file_bytes() {
    std::vector<unsigned char> bytes;
    struct stat info;
    if (stat(file_name, &info) != 0 || !S_ISREG(info.st_mode)) return bytes;
    FILE* file = std::fopen(file_name, "rb");
    require(file != nullptr, "cannot reopen top_scores.bin");
    bytes.resize(static_cast<size_t>(info.st_size));
    require(bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size(), "cannot read it back");
    std::fclose(file);
    return bytes;
}

void clear_dir() {
    chmod(file_name, 0600);
    unlink(file_name);
    rmdir(file_name);
    unlink(temp_name);
    rmdir(temp_name);
}

char work_dir[] = "/tmp/scores_fuzz_XXXXXX";

void remove_work_dir() {
    clear_dir();
    if (chdir("/") == 0) {
        rmdir(work_dir);
    }
}

enum : uint8_t {
    at_load_mask = 0x03,  // 0 the bytes, 1 no file, 2 a directory, 3 the bytes held by another program
    read_only = 0x04,
    release_late = 0x08,  // let the held file go before the last result (else before the first)
    held_throughout = 0x10,
    fault_shift = 5,  // 0 none, 1 replace fails once, 2 flush fails once, 3 replace always fails,
                      // 4 a directory where the temporary file goes, 5 the disk full throughout,
                      // 6 the disk full until the program exits
};

const size_t results_room = 12 * sizeof(int32_t);  // the most results the bytes choose
const size_t max_script = 64;                       // steps of the test played after them

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One private working directory for the whole run; every input replaces the file in it.
    require(mkdtemp(work_dir) != nullptr, "cannot make a working directory");
    require(chdir(work_dir) == 0, "cannot enter the working directory");
    std::atexit(remove_work_dir);
    // The program's own lines ("Scores not saved: ...") would fill the log at every input.
    require(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    winsim::reset();
    clear_dir();
    const uint8_t scenario = size > 0 ? data[0] : 0;
    const uint8_t* content = size > 0 ? data + 1 : data;
    const size_t content_size = size > 0 ? size - 1 : 0;
    const int at_load = scenario & at_load_mask;
    if (at_load == 0 || at_load == 3) put_file(content, content_size < 200 ? content_size : 200);
    if (at_load == 2) require(mkdir(file_name, 0700) == 0, "cannot make the directory");
    const bool made_read_only = (scenario & read_only) != 0 && (at_load == 0 || at_load == 3);
    if (made_read_only) {
        require(SetFileAttributesA(file_name, FILE_ATTRIBUTE_READONLY) == TRUE, "cannot make it read-only");
    }
    bool held = at_load == 3;
    if (held) winsim::hold_file(file_name);
    switch (scenario >> fault_shift) {
    case 1:
        winsim::fail_nth(winsim::api::MoveFileExA, 1, ERROR_ACCESS_DENIED);
        break;
    case 2:
        winsim::fail_nth(winsim::api::commit, 1);
        break;
    case 3:
        winsim::fail_from(winsim::api::MoveFileExA, 1, ERROR_ACCESS_DENIED);
        break;
    case 4:
        require(mkdir(temp_name, 0700) == 0, "cannot make the temporary directory");
        break;
    case 5:
    case 6:
        winsim::set_disk_full(true);
        break;
    default:
        break;
    }

    static monitor_state state;
    std::memset(&state, 0, sizeof(state));
    load_scores(&state);
    require(state.best_rate >= 0.0f, "a negative top rate");

    // Bytes past the table choose the results (up to twelve: more than the ten a locked file
    // keeps for later), so the fuzzer steers the insertion too.
    std::vector<int32_t> results = {14, INT32_MIN};
    if (content_size >= sizeof(score_table) + sizeof(int32_t)) {
        const size_t n = (content_size - sizeof(score_table)) / sizeof(int32_t);
        results.assign(n < 12 ? n : 12, 0);
        std::memcpy(results.data(), content + sizeof(score_table), results.size() * sizeof(int32_t));
    }
    const size_t release_at = (scenario & release_late) ? results.size() - 1 : 0;
    // What one save (or none) may have left: the table whole, or the file as it was.
    const auto check_file = [&](const std::vector<unsigned char>& before, int moves_before) {
        const int32_t rows = state.score_table.entry_count;
        require(rows >= 0 && rows <= max_scores, "entry_count left out of range");
        require(access(temp_name, F_OK) != 0 || (scenario >> fault_shift) == 4, "the temporary file was left behind");
        const std::vector<unsigned char> after = file_bytes();
        const bool replaced = winsim::calls(winsim::api::MoveFileExA) > moves_before && !after.empty() &&
                              std::memcmp(after.data(), &state.score_table, after.size() < 168 ? after.size() : 168) == 0 &&
                              after.size() == sizeof(score_table);
        require(replaced || after == before, "top_scores.bin was changed but is not the table");
        if (held) require(after == before, "a file held by another program was written");
        if (made_read_only) require(after == before, "a read-only file was written");
    };
    for (size_t k = 0; k < results.size(); ++k) {
        if (held && !(scenario & held_throughout) && k == release_at) {
            winsim::release_file(file_name);
            held = false;
        }
        const std::vector<unsigned char> before = file_bytes();
        const float best_before = state.best_rate;
        const int moves_before = winsim::calls(winsim::api::MoveFileExA);
        record_score(&state, results[k]);
        require(state.best_rate >= best_before, "the top rate fell");
        require(state.best_rate >= result_rate(results[k]), "the top rate is below the result");
        check_file(before, moves_before);
    }

    // The test as the window plays it: a click on or off the button (or a move), arming,
    // presses on the row under test and others, a cancel, and the end with its count saved.
    const size_t script_at = sizeof(score_table) + results_room;
    state.start_button_rect = {10, 10, 110, 40};
    for (size_t at = script_at; at < content_size && at < script_at + max_script;) {
        const uint8_t op = content[at++];
        const uint8_t arg = at < content_size ? content[at] : 0;
        switch (op % 5) {
        case 0: {
            // Left of, on and right of the button; above, on and below it.
            const int16_t x = static_cast<int16_t>((arg & 15) * 10 - 20);
            const int16_t y = static_cast<int16_t>((arg >> 4) * 4 - 8);
            handle_click(&state, (op & 8) ? WM_MOUSEMOVE : WM_LBUTTONDOWN, 0,
                         static_cast<LPARAM>(static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
            ++at;
            break;
        }
        case 1:
            // The controller under test, a pad through XInput or a HID device, says what is logged.
            state.input_source = (op & 8) ? input_source::xinput : input_source::hid;
            start_test(&state);
            break;
        case 2:
            observe_actuation(&state, arg % 3, (op >> 3) & 1, (op >> 4) & 3);
            ++at;
            break;
        case 3:
            cancel_test(&state, "fuzz");
            require(!state.test_ready && !state.test_running, "a cancelled test is still on");
            break;
        default: {
            const std::vector<unsigned char> before = file_bytes();
            const float best_before = state.best_rate;
            const int moves_before = winsim::calls(winsim::api::MoveFileExA);
            finish_test(&state);
            require(state.last_test_count >= 0, "a negative count");
            require(state.best_rate >= best_before, "the top rate fell");
            require(state.best_rate >= result_rate(state.last_test_count), "the top rate is below the test's");
            require(!state.test_ready && !state.test_running, "a finished test is still on");
            check_file(before, moves_before);
            break;
        }
        }
    }

    if ((scenario >> fault_shift) == 6) winsim::set_disk_full(false);
    const std::vector<unsigned char> before = file_bytes();
    const int moves_before = winsim::calls(winsim::api::MoveFileExA);
    save_owed_scores(&state);
    check_file(before, moves_before);
    if (held) winsim::release_file(file_name);
    return 0;
}
