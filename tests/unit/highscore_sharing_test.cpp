// Several games saving into one folder: one writer at a time, leftovers of crashed saves, a record the player
// made read-only, and a link at the record's name.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// The tool help library needs windows.h's types first.
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "highscore.h"
#include "highscore_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLockName[] = "gravola.ini.lock";

std::string Hex(unsigned long value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lx", value);
    return digits;
}

// A process id that no process can have: beyond Linux's largest, and no id Windows hands out.
constexpr unsigned long kNoProcess = 0x7ffffff0;

#ifdef _WIN32
unsigned long OwnProcessId() { return GetCurrentProcessId(); }

// Another process that runs as long as the test does: under Wine, its service manager, which lives as long as the
// session (the first process listed may be one of the session's start-up helpers, gone a moment later).
unsigned long LiveOtherProcessId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    unsigned long other = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && other == 0; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId() && _stricmp(entry.szExeFile, "services.exe") == 0)
            other = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return other;
}

void MakeReadOnly(const char* path) { ASSERT_EQ(_chmod(path, _S_IREAD), 0); }
void MakeWritable(const char* path) { _chmod(path, _S_IREAD | _S_IWRITE); }
#else
unsigned long OwnProcessId() { return static_cast<unsigned long>(getpid()); }
unsigned long LiveOtherProcessId() { return static_cast<unsigned long>(getppid()); }
void MakeReadOnly(const char* path) { ASSERT_EQ(chmod(path, 0444), 0); }
void MakeWritable(const char* path) { chmod(path, 0644); }
#endif

TEST_F(HighScoreFileTest, LeftoversOfCrashedSavesGoAtTheNextSaveAndNothingElseDoes) {
    const std::string dead = "gravola.ini." + Hex(kNoProcess) + "-0.tmp";
    const std::string ownEarlier = "gravola.ini." + Hex(OwnProcessId()) + "-1f.tmp";  // this id's earlier crash
    const std::string live = "gravola.ini." + Hex(LiveOtherProcessId()) + "-3.tmp";
    ASSERT_NE(LiveOtherProcessId(), 0ul);
    std::map<std::string, std::string> planted = {
        {dead, "1 half"},
        {"gravola.ini." + Hex(kNoProcess) + "-a.tmp", ""},
        {ownEarlier, "2 half"},
        {live, "a live writer's"},
        // The player's, or another program's: not one of the names the writer makes.
        {"gravola.ini.tmp", "mine"},
        {"gravola.ini.backup.tmp", "mine"},
        {"gravola.ini." + Hex(kNoProcess) + "-0.tmp.bak", "mine"},
        {"gravola.ini.07ffffff0-0.tmp", "mine"},
        {"gravola.ini.7ffffff0-00.tmp", "mine"},
        {"gravola.ini.7ffffff0-.tmp", "mine"},
        {"gravola.ini.-0.tmp", "mine"},
        {"gravola.ini.7ffffff0-0-0.tmp", "mine"},
        {"gravola.ini.1234567890-0.tmp", "mine"},
        {"my gravola.ini." + Hex(kNoProcess) + "-0.tmp", "mine"},
    };
#ifndef _WIN32
    // Where names differ in case only; Windows would take them for the leftover's own.
    planted["gravola.ini.7FFFFFF0-0.tmp"] = "mine";
    planted["Gravola.ini." + Hex(kNoProcess) + "-0.tmp"] = "mine";
#endif
    WriteBytes("gravola.ini", "300 Ann\t");
    for (const auto& [name, bytes] : planted) WriteBytes(name, bytes);
    fs::create_directory("gravola.ini." + Hex(kNoProcess) + "-1.tmp");  // a folder of that name is not a file

    EXPECT_TRUE(RecordScoreIfBest(999, "Zed"));

    std::map<std::string, std::string> expected = planted;
    expected.erase(dead);
    expected.erase("gravola.ini." + Hex(kNoProcess) + "-a.tmp");
    expected.erase(ownEarlier);
    expected["gravola.ini." + Hex(kNoProcess) + "-1.tmp"] = "<directory>";
    expected["gravola.ini"] = "999 Zed\t";
    expected[kLockName] = "";
    EXPECT_EQ(Describe(DirectoryContents()), Describe(expected));
}

// Windows keeps a read-only file from being replaced; the native program keeps it the same way, and counts a file
// read-only exactly when Wine gives it the read-only attribute: when it has no write bit at all.
TEST_F(HighScoreFileTest, ARecordThePlayerMadeReadOnlyStaysAsItWas) {
    EmptyDirectory();
    WriteBytes("gravola.ini", "10 old\t");
    MakeReadOnly("gravola.ini");
    SetRecord(0, "");
    const bool saved = RecordScoreIfBest(20, "new");
    const std::string after = ReadBytes("gravola.ini");
    MakeWritable("gravola.ini");
    EXPECT_FALSE(saved);
    EXPECT_EQ(after, "10 old\t");
    EXPECT_FALSE(fs::exists("gravola.ini." + Hex(OwnProcessId()) + "-0.tmp"));
#ifndef _WIN32
    struct Case {
        mode_t mode;
        const char* expected;
    } const cases[] = {
        {0400, "10 old\t"}, {0444, "10 old\t"},
        {0464, "20 new\t"},  // measured under Wine: a group's write bit is enough to lose the attribute
        {0446, "20 new\t"}, {0644, "20 new\t"},
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        WriteBytes("gravola.ini", "10 old\t");
        ASSERT_EQ(chmod("gravola.ini", c.mode), 0);
        SetRecord(0, "");
        RecordScoreIfBest(20, "new");
        EXPECT_EQ(Printable(ReadBytes("gravola.ini")), Printable(c.expected)) << "mode " << std::oct << c.mode;
    }
#endif
}

#ifndef _WIN32
// Forks a child that runs body and then ends, without running the parent's exit handlers.
template <typename Body>
pid_t Spawn(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    return child;
}

void WaitFor(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
}

// Sixteen games end at one moment, each with a score of its own, in each of 300 rounds: under the lock each one
// re-reads what the others saved, so the best of them is what stays.
TEST_F(HighScoreFileTest, SixteenRacingWritersKeepTheBestScoreInEveryRound) {
    constexpr int kWriters = 16;
    constexpr int kRounds = 300;
    std::vector<std::string> lost;
    for (int round = 0; round < kRounds; ++round) {
        EmptyDirectory();
        WriteBytes("gravola.ini", "5 first\t");
        SetRecord(0, "");
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            // Each round hands the best score to another writer.
            const int score = 10 + (writer * 7 + round) % kWriters;
            writers.push_back(Spawn([&] {
                close(start[1]);
                char ignored;
                while (read(start[0], &ignored, 1) < 0) {}  // all go at once, when the parent closes its end
                const std::string name = "writer" + std::to_string(score);
                RecordScoreIfBest(score, name.c_str());
            }));
        }
        close(start[0]);
        close(start[1]);
        for (const pid_t writer : writers) WaitFor(writer);
        const std::string expected =
            std::to_string(10 + kWriters - 1) + " writer" + std::to_string(10 + kWriters - 1) + "\t";
        const std::string got = ReadBytes("gravola.ini");
        if (got != expected) lost.push_back("round " + std::to_string(round) + ": " + Printable(got));
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kRounds << " rounds lost the best score, e.g. "
                              << (lost.empty() ? "" : lost.front());
}

// Games killed at any moment of their saves leave their temporary files behind; the next save removes them all and
// finds a whole record.
TEST_F(HighScoreFileTest, SavesKilledMidWayLeaveNothingBehindOnceTheNextSaveIsDone) {
    constexpr int kKills = 100;
    std::size_t orphansSeen = 0;  // summed over the kills, each of which the next saver's save cleans up
    for (int round = 0; round < kKills; ++round) {
        const pid_t saver = Spawn([round] {
            for (std::int32_t score = round * 100000;; ++score) RecordScoreIfBest(score, "saver");
        });
        usleep(static_cast<useconds_t>(2000 + (round * 737) % 3000));  // a moment that differs from kill to kill
        kill(saver, SIGKILL);
        WaitFor(saver);
        orphansSeen += DirectoryContents().size() - 2;  // all but the record and the lock file
    }
    // About every other kill falls between a save's new file and its move.
    EXPECT_GT(orphansSeen, 0u) << "no kill fell inside a save, so there was no leftover to remove";
    const std::string recordBefore = ReadBytes("gravola.ini");
    SetRecord(0, "");
    EXPECT_TRUE(RecordScoreIfBest(INT32_MAX, "last"));
    const std::map<std::string, std::string> expected = {{"gravola.ini", "2147483647 last\t"}, {kLockName, ""}};
    EXPECT_EQ(Describe(DirectoryContents()), Describe(expected))
        << orphansSeen << " leftovers were there before; the record was " << Printable(recordBefore);
    EXPECT_EQ(recordBefore.substr(recordBefore.size() - 7), " saver\t") << Printable(recordBefore);
}

// Holds the record's lock as another game saving would, in a process of its own, until killed.
pid_t HoldTheLockElsewhere() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t holder = Spawn([&] {
        const int descriptor = open(kLockName, O_RDWR | O_CREAT, 0644);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        const char held = descriptor >= 0 && fcntl(descriptor, F_SETLK, &lock) == 0 ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1 || held != 'y') _exit(1);
        for (;;) pause();
    });
    close(ready[1]);
    char held = 'n';
    const bool told = read(ready[0], &held, 1) == 1;
    close(ready[0]);
    return told && held == 'y' ? holder : -1;
}

// Another writer that keeps the lock (stopped in a debugger, say) costs one save, not the game: the save gives
// up, and the record stays. Once the holder is gone, however it ended, the next save goes through.
TEST_F(HighScoreFileTest, ASaveGivesUpWhileAnotherWriterHoldsTheLockAndGoesThroughOnceItIsGone) {
    WriteBytes("gravola.ini", "300 Ann\t");
    const pid_t holder = HoldTheLockElsewhere();
    ASSERT_GT(holder, 0) << "no process could take the lock";
    SetRecord(0, "");
    const bool savedWhileHeld = RecordScoreIfBest(999, "Zed");
    const std::string whileHeld = ReadBytes("gravola.ini");
    kill(holder, SIGKILL);
    WaitFor(holder);
    EXPECT_FALSE(savedWhileHeld);
    EXPECT_EQ(Printable(whileHeld), Printable("300 Ann\t"));

    SetRecord(0, "");
    EXPECT_TRUE(RecordScoreIfBest(999, "Zed"));
    const std::map<std::string, std::string> expected = {{"gravola.ini", "999 Zed\t"}, {kLockName, ""}};
    EXPECT_EQ(Describe(DirectoryContents()), Describe(expected));
}

// The lock's name is taken by something that is no lock file: the save goes on without the lock, as it did
// before there was one, and touches the entry not at all.
TEST_F(HighScoreFileTest, AnEntryInPlaceOfTheLockFileIsLeftAloneAndTheSaveGoesOn) {
    struct Case {
        const char* entry;
        void (*make)();
        const char* expectedMark;
    } const cases[] = {
        {"a directory", [] { fs::create_directory(kLockName); }, "<directory>"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(kLockName, 0644), 0); }, "<not a file>"},
        {"a link to the player's file",
         [] {
             WriteBytes("notes", "the player's notes");
             fs::create_symlink("notes", kLockName);
         },
         "<link>"},
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        c.make();
        SetRecord(0, "");
        EXPECT_TRUE(RecordScoreIfBest(999, "Zed")) << c.entry;
        std::map<std::string, std::string> expected = {{"gravola.ini", "999 Zed\t"}, {kLockName, c.expectedMark}};
        if (fs::exists("notes")) expected["notes"] = "the player's notes";
        EXPECT_EQ(Describe(DirectoryContents()), Describe(expected)) << c.entry;
    }
}
#endif

}  // namespace
