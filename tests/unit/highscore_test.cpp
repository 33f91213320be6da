// The high-score file: its exact bytes, how the reader takes them apart, and failed writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "highscore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Each test runs in a fresh directory of its own, made the current one, with a fresh record.
class HighScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDirectory = fs::current_path();
        const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::random_device random;
        do {
            directory = fs::temp_directory_path() / ("gravola-highscore-" + testName + "-" + std::to_string(random()));
        } while (!fs::create_directory(directory));
        fs::current_path(directory);
        highScore = HighScoreRecord{};
    }
    void TearDown() override {
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
    }
    fs::path previousDirectory;
    fs::path directory;
};

void SetRecord(std::int32_t score, const std::string& name) {
    highScore = HighScoreRecord{};
    highScore.bestScore = score;
    std::memcpy(highScore.holderName, name.data(), name.size());
}

// The whole name field, padding and any zero bytes included.
std::string HolderName() {
    return std::string(highScore.holderName, 50);
}

std::string Padded(std::string name) {
    name.resize(50, ' ');
    return name;
}

void WriteBytes(const char* fileName, const std::string& bytes) {
    std::ofstream(fileName, std::ios::binary) << bytes;
}

std::string ReadBytes(const char* fileName) {
    std::ifstream file(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> DirectoryEntries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Shows control bytes so that a failing comparison of file content can be read.
std::string Visible(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c < 32) {
            shown += "\\x" + std::to_string(c);
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

TEST_F(HighScoreFileTest, WritingGivesTheExactBytesAndReadingThemBackRestoresTheRecord) {
    struct Case {
        std::int32_t score;
        std::string name;
        std::string expectedBytes;
        std::string expectedNameBack;  // before the padding to 50
    } const cases[] = {
        {120, "Bob", "120 Bob\t", "Bob"},
        {0, "", "0 \t", ""},  // the tab is skipped as white space after the number
        {7, "  Ann Lee", "7   Ann Lee\t", "Ann Lee"},  // so are leading spaces of the name
        {8, "tab\there", "8 tab\there\t", "tab"},
        {-42, "Neg", "-42 Neg\t", "Neg"},
        {kMax, "Max", "2147483647 Max\t", "Max"},
        {kMin, std::string(50, 'x'), "-2147483648 " + std::string(50, 'x') + "\t", std::string(50, 'x')},
    };
    WriteBytes("gravola.ini", "123456789 an old name longer than any of the new ones\t");
    for (const Case& c : cases) {
        SetRecord(c.score, c.name);
        WriteHighScoreFile();
        EXPECT_EQ(Visible(ReadBytes("gravola.ini")), Visible(c.expectedBytes)) << "name " << Visible(c.name);
        EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"gravola.ini"}) << "name " << Visible(c.name);

        SetRecord(999, "something else entirely");
        ASSERT_TRUE(ReadHighScoreFile());
        EXPECT_EQ(highScore.bestScore, c.score) << "name " << Visible(c.name);
        EXPECT_EQ(HolderName(), Padded(c.expectedNameBack)) << "name " << Visible(c.name);
    }
}

TEST_F(HighScoreFileTest, ReadingTakesANumberThenTheNameUpToATabTheEndOrFiftyCharacters) {
    constexpr std::int32_t kUnchanged = 77;
    struct Case {
        std::string bytes;
        std::int32_t expectedScore;
        std::string expectedName;  // before the padding to 50
    } const cases[] = {
        {" \n\t 12 \t\n\v\f  Al Bo\tignored", 12, "Al Bo"},
        {"+15 Pos\t", 15, "Pos"},
        {"-0 Zero\t", 0, "Zero"},
        {"12abc\t", 12, "abc"},
        {"5 NoTab", 5, "NoTab"},
        {"5 " + std::string(50, 'n') + "rest\tmore", 5, std::string(50, 'n')},
        {"5 3\x01\0z\t"s, 5, "3\x01\0z"s},  // any other byte is part of the name
        {"5", 5, ""},
        {"", kUnchanged, ""},
        {"no number\t", kUnchanged, "no number"},
        {"  \t\n Ann", kUnchanged, "Ann"},
        {"-x\t", kUnchanged, "-x"},
        {"--5\t", kUnchanged, "--5"},
        {"+ 5\t", kUnchanged, "+ 5"},
        {"-", kUnchanged, "-"},
    };
    for (const Case& c : cases) {
        WriteBytes("gravola.ini", c.bytes);
        SetRecord(kUnchanged, "before");
        ASSERT_TRUE(ReadHighScoreFile()) << "file " << Visible(c.bytes);
        EXPECT_EQ(highScore.bestScore, c.expectedScore) << "file " << Visible(c.bytes);
        EXPECT_EQ(Visible(HolderName()), Visible(Padded(c.expectedName))) << "file " << Visible(c.bytes);
        EXPECT_EQ(highScore.holderName[50], '\0') << "file " << Visible(c.bytes);
    }
}

TEST_F(HighScoreFileTest, NumbersBeyondThirtyTwoBitsSaturateToTheNearestLimit) {
    struct Case {
        std::string number;
        std::int32_t expectedScore;
    } const cases[] = {
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"4294967296", kMax},  // would wrap to 0 if cut to 32 bits
        {"99999999999999999999999999999999", kMax},
        {"+00000000000000000000000000000000000000042", 42},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"-99999999999999999999999999999999", kMin},
    };
    for (const Case& c : cases) {
        WriteBytes("gravola.ini", c.number + " Big\t");
        SetRecord(1, "before");
        ASSERT_TRUE(ReadHighScoreFile());
        EXPECT_EQ(highScore.bestScore, c.expectedScore) << "number " << c.number;
        EXPECT_EQ(HolderName(), Padded("Big")) << "number " << c.number;
    }
}

TEST_F(HighScoreFileTest, ReadingDropsCarriageReturnsAndStopsAtByte26) {
    struct Case {
        std::string bytes;
        std::int32_t expectedScore;
        std::string expectedName;
    } const cases[] = {
        {"1\r2 Bo\rb\t", 12, "Bob"},
        {"\r\n34 Bob\r\n", 34, "Bob\n"},
        {"\r\r\r", 9, ""},
        {"56 Bo\x1a" "b\t", 56, "Bo"},
        {"56\x1a Bob\t", 56, ""},
        {"-\x1a" "5 Bob\t", 9, "-"},
        {"\x1a" "78 Bob\t", 9, ""},
    };
    for (const Case& c : cases) {
        WriteBytes("gravola.ini", c.bytes);
        SetRecord(9, "before");
        ASSERT_TRUE(ReadHighScoreFile()) << "file " << Visible(c.bytes);
        EXPECT_EQ(highScore.bestScore, c.expectedScore) << "file " << Visible(c.bytes);
        EXPECT_EQ(Visible(HolderName()), Visible(Padded(c.expectedName))) << "file " << Visible(c.bytes);
    }
}

TEST_F(HighScoreFileTest, AMissingFileReadsAsFalseAndLeavesTheRecordAlone) {
    SetRecord(55, "Keep");
    EXPECT_FALSE(ReadHighScoreFile());
    EXPECT_EQ(highScore.bestScore, 55);
    EXPECT_EQ(HolderName(), "Keep" + std::string(46, '\0'));
}

TEST_F(HighScoreFileTest, AFailedWriteKeepsTheOldFileAndTheRecordAndLeavesNothingBehind) {
    const std::string oldContent = "5 Old\t";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> expectedEntries;
    } const cases[] = {
        {"the temporary file cannot be created",
         [&] {
             WriteBytes("gravola.ini", oldContent);
             fs::create_directory("gravola.ini.tmp");
         },
         {"gravola.ini", "gravola.ini.tmp/"}},
        {"the temporary file cannot be renamed over the old one",
         [] {
             fs::create_directory("gravola.ini");
             WriteBytes("gravola.ini/inside", "5 Old\t");
         },
         {"gravola.ini/"}},
#ifndef _WIN32
        {"the disk is full",
         [&] {
             WriteBytes("gravola.ini", oldContent);
             fs::create_symlink("/dev/full", "gravola.ini.tmp");
         },
         {"gravola.ini"}},
#endif
    };
    for (const Case& c : cases) {
        fs::remove_all("gravola.ini");
        fs::remove_all("gravola.ini.tmp");
        c.prepare();
        SetRecord(900, "New");
        WriteHighScoreFile();
        EXPECT_EQ(DirectoryEntries(), c.expectedEntries) << c.what;
        const char* oldFile = fs::is_directory("gravola.ini") ? "gravola.ini/inside" : "gravola.ini";
        EXPECT_EQ(ReadBytes(oldFile), oldContent) << c.what;
        EXPECT_EQ(highScore.bestScore, 900) << c.what;
        EXPECT_EQ(HolderName(), "New" + std::string(47, '\0')) << c.what;
    }
}

}  // namespace
