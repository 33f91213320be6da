// Shared by the high-score tests: a fresh current directory per test, and the record and files as readable text.
#include "highscore_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "highscore.h"

namespace fs = std::filesystem;

// Gives each test a temporary current directory, fills the global high-score record, and turns
// record and files into strings that can be compared whole. The file helpers take relative paths,
// so they depend on SetUp having changed the directory. SetRecord clears the name before copying
// at most 50 bytes, so a short name is followed by zero bytes, not by the rest of an earlier one.
void SetRecord(std::int32_t score, const std::string& name) {
    highScore.bestScore = score;
    std::memset(highScore.holderName, 0, sizeof highScore.holderName);
    std::memcpy(highScore.holderName, name.data(), std::min<std::size_t>(name.size(), 50));
}

std::string HeldName() { return std::string(highScore.holderName, 50); }

std::string Padded(const std::string& name) { return name + std::string(50 - name.size(), ' '); }

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A missing file reads as an empty string, just like an empty one; DirectoryContents tells them
// apart.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Printable(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            // A tab, byte 9, has the halves 0 and 9 and becomes \x09.
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        }
    }
    return out;
}

std::map<std::string, std::string> DirectoryContents() {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        // Looks at the entry itself, so a link is reported as a link whatever it points to.
        const fs::file_status status = entry.symlink_status();
        const std::string name = entry.path().lexically_relative(".").generic_string();
        if (fs::is_symlink(status)) {
            contents[name] = "<link>";
        } else if (fs::is_directory(status)) {
            contents[name] = "<directory>";
        } else if (fs::is_regular_file(status)) {
            contents[name] = ReadBytes(entry.path());
        } else {
            contents[name] = "<not a file>";  // opening a FIFO would block
        }
    }
    return contents;
}

std::string Describe(const std::map<std::string, std::string>& contents) {
    std::string out;
    for (const auto& [name, bytes] : contents) out += name + "=\"" + Printable(bytes) + "\" ";
    return out;
}

#ifndef _WIN32
void WithNoRoomForData(const std::function<void()>& write) {
    rlimit previous = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit none = previous;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise it again
    // afterwards.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    // Past the limit a write fails with EFBIG; the signal it also raises would end the test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    write();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}
#endif

void HighScoreFileTest::SetUp() {
    previousDirectory = fs::current_path();
    const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::random_device random;
    do {
        // The call below returns false when the directory already exists, and another number is
        // then drawn.
        directory = fs::temp_directory_path() / ("gravola-highscore-" + testName + "-" + std::to_string(random()));
    } while (!fs::create_directory(directory));
    fs::current_path(directory);
    SetRecord(77, "old");
}

void HighScoreFileTest::TearDown() {
    // Leaves the directory before deleting it, because Windows refuses to remove a current
    // directory. A failed removal is ignored and does not fail the test.
    fs::current_path(previousDirectory);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
}

void HighScoreFileTest::EmptyDirectory() {
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}
