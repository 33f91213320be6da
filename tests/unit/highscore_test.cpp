// The high-score file: the exact bytes written, the reader's rules, and failures that keep the old record.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "highscore.h"
#include "highscore_fixture.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr std::int32_t kMax = INT32_MAX;
constexpr std::int32_t kMin = INT32_MIN;

struct ReadCase {
    std::string bytes;
    std::int32_t expectedScore;
    std::string expectedName;  // before the padding to 50
};

// Each case starts from the record 77 "old", so an untouched score shows as 77.
void ExpectEachFileReadsAsGiven(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        SetRecord(77, "old");
        WriteBytes("gravola.ini", c.bytes);
        const std::string file = "file \"" + Printable(c.bytes) + "\"";
        EXPECT_TRUE(ReadHighScoreFile()) << file;
        EXPECT_EQ(highScore.bestScore, c.expectedScore) << file;
        EXPECT_EQ(Printable(HeldName()), Printable(Padded(c.expectedName))) << file;
        EXPECT_EQ(highScore.holderName[50], '\0') << file;
    }
}

TEST_F(HighScoreFileTest, WritingGivesExactlyTheScoreASpaceTheNameAndATab) {
    struct Case {
        std::int32_t score;
        std::string name;
        std::string expectedBytes;
    } const cases[] = {
        {120, "Bob", "120 Bob\t"},
        {0, "", "0 \t"},
        {-5, "  Ann Lee", "-5   Ann Lee\t"},
        {7, "Ann\tLee", "7 Ann\tLee\t"},
        {kMin, "X", "-2147483648 X\t"},
        {kMax, std::string(50, 'z'), "2147483647 " + std::string(50, 'z') + "\t"},
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        SetRecord(c.score, c.name);
        WriteHighScoreFile();
        const std::map<std::string, std::string> expected = {{"gravola.ini", c.expectedBytes}};
        EXPECT_EQ(DirectoryContents(), expected) << "got " << Describe(DirectoryContents());
    }
}

TEST_F(HighScoreFileTest, ARecordReadsBackWithItsNamePaddedToFiftyCharacters) {
    struct Case {
        std::int32_t score;
        std::string name;
        std::string expectedName;
    } const cases[] = {
        {120, "Bob", "Bob"},  // Bob and 47 spaces
        {0, "", ""},  // the tab counts as white space after the number, then the file ends
        {3, "  Ann", "Ann"},  // white space after the number is skipped, so leading spaces go
        {4, "Ann\tLee", "Ann"},
        {-42, "Eve Lin", "Eve Lin"},
        {kMin, std::string(50, 'z'), std::string(50, 'z')},
    };
    for (const Case& c : cases) {
        SetRecord(c.score, c.name);
        WriteHighScoreFile();
        SetRecord(1, "someone else");
        EXPECT_TRUE(ReadHighScoreFile());
        EXPECT_EQ(highScore.bestScore, c.score) << "name \"" << c.name << "\"";
        EXPECT_EQ(HeldName(), Padded(c.expectedName)) << "name \"" << c.name << "\"";
    }
}

TEST_F(HighScoreFileTest, ReadingTakesAnOptionallySignedNumberThenTheNameUpToATab) {
    ExpectEachFileReadsAsGiven({
        {"120 Bob\t", 120, "Bob"},
        {"-15 Eve\t", -15, "Eve"},
        {"+15 Eve\t", 15, "Eve"},
        {"-0 Zero\t", 0, "Zero"},
        {"0007 Al\t", 7, "Al"},
        {" \n\t 12 Al\t", 12, "Al"},
        {"12Bob\t", 12, "Bob"},
        {"5 \t\n\v\f Bob\t", 5, "Bob"},
        {"5 Bob Lee\tnot read", 5, "Bob Lee"},
        {"5 Bob", 5, "Bob"},
        {"5 A\tB\tC", 5, "A"},
        {"5 " + std::string(50, 'x') + "\t", 5, std::string(50, 'x')},
        {"5 " + std::string(60, 'x') + "\t", 5, std::string(50, 'x')},
        {"5 A\x01\0B\t"s, 5, "A\x01\0B"s},  // any other byte is part of the name
        {"5", 5, ""},
        {"", 77, ""},
        // No number: the score stays and the name starts at the first character that is not white space.
        {"Bob\t", 77, "Bob"},
        {"  \n Bob\t", 77, "Bob"},
        {"-Bob\t", 77, "-Bob"},
        {"--5\t", 77, "--5"},
        {"+ 5\t", 77, "+ 5"},
        {"-", 77, "-"},
    });
}

TEST_F(HighScoreFileTest, ANumberBeyondThirtyTwoBitsSaturatesAtTheNearestLimit) {
    ExpectEachFileReadsAsGiven({
        {"2147483647 A\t", kMax, "A"},
        {"2147483648 A\t", kMax, "A"},
        {"4294967296 A\t", kMax, "A"},  // would wrap to 0 if cut to 32 bits
        {"99999999999999999999999999999 A\t", kMax, "A"},
        {"-2147483648 A\t", kMin, "A"},
        {"-2147483649 A\t", kMin, "A"},
        {"-99999999999999999999999999999 A\t", kMin, "A"},
        {"+00000000000000000000000000042 A\t", 42, "A"},
    });
}

TEST_F(HighScoreFileTest, CarriageReturnsAreDroppedAndAByte26EndsTheContent) {
    ExpectEachFileReadsAsGiven({
        {"120 Bob\r\n", 120, "Bob\n"},
        {"1\r2 Bo\rb\t", 12, "Bob"},
        {"\r\n5\r \rBob\t", 5, "Bob"},
        {"\r\r\r", 77, ""},
        // Carriage returns do not count towards the 50 characters.
        {"5 \r" + std::string(25, 'x') + "\r" + std::string(25, 'x') + "y", 5, std::string(50, 'x')},
        {"5 Bo\x1A" "b\t", 5, "Bo"},
        {"12\x1A" "34 X\t", 12, ""},
        {"-\x1A" "5 Bob\t", 77, "-"},
        {"\x1A" "5 Bob\t", 77, ""},
    });
}

TEST_F(HighScoreFileTest, AFileThatCannotBeReadGivesFalseAndLeavesTheRecordAlone) {
    const std::function<void()> setups[] = {
        [] {},  // no file at all
        [] { fs::create_directory("gravola.ini"); },
    };
    for (const std::function<void()>& setup : setups) {
        EmptyDirectory();
        setup();
        SetRecord(300, "Ann");
        const HighScoreRecord before = highScore;
        EXPECT_FALSE(ReadHighScoreFile()) << "directory " << Describe(DirectoryContents());
        EXPECT_EQ(std::memcmp(&highScore, &before, sizeof before), 0)
            << "got " << highScore.bestScore << " \"" << Printable(HeldName()) << "\"";
    }
}

TEST_F(HighScoreFileTest, WritingReplacesTheOldFileAndAnyLeftoverTemporaryFile) {
    WriteBytes("gravola.ini", "999999 Someone with a long name\t");
    WriteBytes("gravola.ini.tmp", "left by a crash");
    SetRecord(1, "A");
    WriteHighScoreFile();
    const std::map<std::string, std::string> expected = {{"gravola.ini", "1 A\t"}};
    EXPECT_EQ(DirectoryContents(), expected) << "got " << Describe(DirectoryContents());
}

TEST_F(HighScoreFileTest, AWriteThatFailsKeepsTheOldFileAndTheRecordAndLeavesNothingBehind) {
    const std::string oldBytes = "300 Ann\t";
    struct Case {
        const char* failure;
        std::function<void()> setup;
        std::map<std::string, std::string> expectedAfter;
    } const cases[] = {
        // An empty directory shows whether the writer wrongly removes what it did not create.
        {"the temporary name is taken by a directory",
         [&] {
             WriteBytes("gravola.ini", oldBytes);
             fs::create_directory("gravola.ini.tmp");
         },
         {{"gravola.ini", oldBytes}, {"gravola.ini.tmp", "<directory>"}}},
        {"the file's name is taken by a directory",
         [] {
             fs::create_directory("gravola.ini");
             WriteBytes("gravola.ini/kept", "x");
         },
         {{"gravola.ini", "<directory>"}, {"gravola.ini/kept", "x"}}},
#ifndef _WIN32
        {"the disk is full, so closing the temporary file fails",
         [&] {
             WriteBytes("gravola.ini", oldBytes);
             fs::create_symlink("/dev/full", "gravola.ini.tmp");
         },
         {{"gravola.ini", oldBytes}}},
#endif
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        c.setup();
        SetRecord(999, "Zed");
        WriteHighScoreFile();
        EXPECT_EQ(DirectoryContents(), c.expectedAfter) << c.failure << ": got " << Describe(DirectoryContents());
        EXPECT_EQ(highScore.bestScore, 999) << c.failure;
        EXPECT_EQ(HeldName(), "Zed" + std::string(47, '\0')) << c.failure;
    }
}

}  // namespace
