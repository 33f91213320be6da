// Fuzzes the high-score reader: whatever gravola.ini holds, it neither crashes nor writes past the name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "highscore.h"

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kAfterName = offsetof(HighScoreRecord, holderName) + sizeof highScore.holderName;
static_assert(kAfterName < sizeof(HighScoreRecord), "the record needs padding after the name to hold a guard");

std::filesystem::path workDirectory;

void RemoveWorkDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(workDirectory.parent_path(), ignored);
    std::filesystem::remove_all(workDirectory, ignored);
}

void Fail(const char* what) {
    std::fprintf(stderr, "highscore_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

// The file's name is fixed, so every run works in a directory of its own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    workDirectory = std::filesystem::temp_directory_path() / ("gravola-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(workDirectory);
    std::filesystem::current_path(workDirectory);
    std::atexit(RemoveWorkDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen("gravola.ini", "wb");
    if (!file) Fail("cannot create gravola.ini");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) Fail("cannot write gravola.ini");
    if (std::fclose(file) != 0) Fail("cannot close gravola.ini");

    std::memset(&highScore, kGuard, sizeof highScore);
    highScore.bestScore = 77;
    std::memcpy(highScore.holderName, "old", 4);
    highScore.holderName[50] = '\0';

    if (!ReadHighScoreFile()) Fail("an existing file was reported as unreadable");

    if (highScore.holderName[50] != '\0') Fail("the name's terminator was overwritten");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&highScore);
    for (std::size_t i = kAfterName; i < sizeof highScore; ++i) {
        if (bytes[i] != kGuard) Fail("a byte after the name was overwritten");
    }
    // Text mode never hands these to the name, and the tab always ends it.
    for (int i = 0; i < 50; ++i) {
        const char c = highScore.holderName[i];
        if (c == '\r' || c == '\t' || c == 26) Fail("the name holds a carriage return, a tab or a byte 26");
    }
    return 0;
}
