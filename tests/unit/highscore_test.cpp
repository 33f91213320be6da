// The high-score file: the exact bytes written, the reader's rules, and failures that keep the old record.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
        {120, "Bob", "120 Bob\t"},           {0, "", "0 \t"},
        {-5, "  Ann Lee", "-5   Ann Lee\t"}, {7, "Ann\tLee", "7 Ann\tLee\t"},
        {kMin, "X", "-2147483648 X\t"},      {kMax, std::string(50, 'z'), "2147483647 " + std::string(50, 'z') + "\t"},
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
        {0, "", ""},          // the tab counts as white space after the number, then the file ends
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
    // clang-format off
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
    // clang-format on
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

TEST_F(HighScoreFileTest, WritingReplacesTheOldFile) {
    WriteBytes("gravola.ini", "999999 Someone with a long name\t");
    SetRecord(1, "A");
    WriteHighScoreFile();
    const std::map<std::string, std::string> expected = {{"gravola.ini", "1 A\t"}};
    EXPECT_EQ(DirectoryContents(), expected) << "got " << Describe(DirectoryContents());
}

// Whatever sits at the name an earlier version wrote through, the writer makes its own file and touches nothing else.
TEST_F(HighScoreFileTest, EntriesAtTheOldTemporaryNameAreLeftAloneAndTheSaveSucceeds) {
    struct Case {
        const char* planted;
        std::function<void()> plant;
        std::map<std::string, std::string> expectedBesideTheRecord;
    } const cases[] = {
        {"a file left by a crash",
         [] { WriteBytes("gravola.ini.tmp", "left by a crash"); },
         {{"gravola.ini.tmp", "left by a crash"}}},
        {"a directory", [] { fs::create_directory("gravola.ini.tmp"); }, {{"gravola.ini.tmp", "<directory>"}}},
#ifndef _WIN32
        {"a link to another file",
         [] {
             WriteBytes("precious", "not the record");
             fs::create_symlink("precious", "gravola.ini.tmp");
         },
         {{"gravola.ini.tmp", "<link>"}, {"precious", "not the record"}}},
        {"a link to nowhere",
         [] { fs::create_symlink("made-through-the-link", "gravola.ini.tmp"); },
         {{"gravola.ini.tmp", "<link>"}}},
#endif
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        WriteBytes("gravola.ini", "300 Ann\t");
        c.plant();
        SetRecord(999, "Zed");
        WriteHighScoreFile();
        std::map<std::string, std::string> expected = c.expectedBesideTheRecord;
        expected["gravola.ini"] = "999 Zed\t";
        EXPECT_EQ(DirectoryContents(), expected) << c.planted << ": got " << Describe(DirectoryContents());
    }
}

TEST_F(HighScoreFileTest, AWriteThatFailsKeepsTheOldFileAndTheRecordAndLeavesNothingBehind) {
    const std::string oldBytes = "300 Ann\t";
    struct Case {
        const char* failure;
        std::function<void()> setup;
        std::function<void()> write;
        std::map<std::string, std::string> expectedAfter;
    } const cases[] = {
        {"the file's name is taken by a directory",
         [] {
             fs::create_directory("gravola.ini");
             WriteBytes("gravola.ini/kept", "x");
         },
         WriteHighScoreFile,
         {{"gravola.ini", "<directory>"}, {"gravola.ini/kept", "x"}}},
#ifndef _WIN32
        {"the disk is full, so flushing the new file fails",
         [&] { WriteBytes("gravola.ini", oldBytes); },
         [] { WithNoRoomForData(WriteHighScoreFile); },
         {{"gravola.ini", oldBytes}}},
        {"the disk is full and there is no old file", [] {}, [] { WithNoRoomForData(WriteHighScoreFile); }, {}},
#endif
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        c.setup();
        SetRecord(999, "Zed");
        c.write();
        EXPECT_EQ(DirectoryContents(), c.expectedAfter) << c.failure << ": got " << Describe(DirectoryContents());
        EXPECT_EQ(highScore.bestScore, 999) << c.failure;
        EXPECT_EQ(HeldName(), "Zed" + std::string(47, '\0')) << c.failure;
    }
}

#ifndef _WIN32
// The new file takes the old one's permission bits, so a private record stays private.
TEST_F(HighScoreFileTest, TheNewFileKeepsTheOldFilesPermissionBits) {
    const mode_t previousMask = umask(022);
    for (const mode_t mode : {0600, 0640, 0604, 0666, 0644}) {
        EmptyDirectory();
        WriteBytes("gravola.ini", "300 Ann\t");
        ASSERT_EQ(chmod("gravola.ini", mode), 0);
        SetRecord(999, "Zed");
        WriteHighScoreFile();
        struct stat status = {};
        ASSERT_EQ(stat("gravola.ini", &status), 0);
        EXPECT_EQ(ReadBytes("gravola.ini"), "999 Zed\t") << "old mode " << std::oct << mode;
        EXPECT_EQ(status.st_mode & 07777, mode)
            << "expected mode " << std::oct << mode << ", got " << (status.st_mode & 07777);
    }
    umask(previousMask);
}

// Without an old file the new one is made as fopen would make it: 0666 less the umask.
TEST_F(HighScoreFileTest, AFirstRecordGetsTheUsualModeLessTheUmask) {
    for (const mode_t mask : {022, 077, 027}) {
        EmptyDirectory();
        const mode_t previousMask = umask(mask);
        WriteHighScoreFile();
        umask(previousMask);
        struct stat status = {};
        ASSERT_EQ(stat("gravola.ini", &status), 0) << "umask " << std::oct << mask;
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask)
            << "umask " << std::oct << mask << ": got mode " << (status.st_mode & 07777);
    }
}

// Runs body in a child process that a watchdog alarm ends if it blocks; what body returns comes back as text.
struct ChildRun {
    bool ended;  // false when the watchdog or a crash stopped the child
    std::string reported;
};

ChildRun RunInWatchedChild(const std::function<std::string()>& body) {
    constexpr unsigned kWatchdogSeconds = 20;  // far beyond what a read or write of the record takes
    int channel[2];
    if (pipe(channel) != 0) return {false, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(kWatchdogSeconds);
        const std::string reported = body();
        const ssize_t written = write(channel[1], reported.data(), reported.size());
        _exit(written == static_cast<ssize_t>(reported.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string reported;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, reported};
}

// Entries that hold no record: a FIFO (whose open would wait for a writer), a socket, a link to a device.
const std::pair<const char*, std::function<void()>> kEntriesThatAreNoFile[] = {
    {"a FIFO", [] { ASSERT_EQ(mkfifo("gravola.ini", 0644), 0); }},
    {"a socket",
     [] {
         // The socket's file outlives its descriptor; nothing listens on it.
         const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(socketDescriptor, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "gravola.ini");
         ASSERT_EQ(bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(socketDescriptor);
     }},
    {"a link to a device", [] { fs::create_symlink("/dev/zero", "gravola.ini"); }},
};

TEST_F(HighScoreFileTest, AnEntryThatIsNoFileReadsAsNoRecordWithoutBlocking) {
    for (const auto& [entry, make] : kEntriesThatAreNoFile) {
        EmptyDirectory();
        make();
        const ChildRun run = RunInWatchedChild([] {
            SetRecord(300, "Ann");
            const bool read = ReadHighScoreFile();
            return std::string(read ? "read " : "not read ") + std::to_string(highScore.bestScore) + " " + HeldName();
        });
        EXPECT_TRUE(run.ended) << entry << ": the read did not end by itself (the watchdog stopped it)";
        EXPECT_EQ(Printable(run.reported), Printable("not read 300 Ann" + std::string(47, '\0'))) << entry;
    }
}

TEST_F(HighScoreFileTest, ASaveReplacesAnEntryThatIsNoFileWithoutBlocking) {
    for (const auto& [entry, make] : kEntriesThatAreNoFile) {
        EmptyDirectory();
        make();
        const ChildRun run = RunInWatchedChild([] {
            SetRecord(999, "Zed");
            WriteHighScoreFile();
            return std::string("saved");
        });
        EXPECT_TRUE(run.ended) << entry << ": the save did not end by itself (the watchdog stopped it)";
        const std::map<std::string, std::string> expected = {{"gravola.ini", "999 Zed\t"}};
        EXPECT_EQ(DirectoryContents(), expected) << entry << ": got " << Describe(DirectoryContents());
    }
}

// A link at the record's name is never followed, by the reader or the writer: it holds no record, and a save puts
// the record in its place, as for a FIFO. The file it points to, in a folder that may be shared, is never touched.
TEST_F(HighScoreFileTest, ALinkAtTheRecordsNameIsNoRecordAndASaveReplacesOnlyTheLink) {
    WriteBytes("kept", "300 Ann\t");
    fs::create_symlink("kept", "gravola.ini");
    SetRecord(1, "someone else");
    EXPECT_FALSE(ReadHighScoreFile());
    EXPECT_EQ(highScore.bestScore, 1);
    EXPECT_EQ(HeldName(), "someone else" + std::string(38, '\0'));
    EXPECT_TRUE(RecordScoreIfBest(5, "Zed"));
    const std::map<std::string, std::string> expected = {
        {"gravola.ini", "5 Zed\t"}, {"gravola.ini.lock", ""}, {"kept", "300 Ann\t"}};
    EXPECT_EQ(DirectoryContents(), expected) << "got " << Describe(DirectoryContents());
}
#endif

}  // namespace
