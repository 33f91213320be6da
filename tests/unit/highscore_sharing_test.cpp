// Several games saving into one folder: one writer at a time, leftovers of crashed saves, a record the player
// made read-only, and a link at the record's name.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include <grp.h>
#include <pwd.h>
#include <sched.h>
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

// Games end at one moment, each with a score of its own, in each of kRounds rounds; each writer first runs asWriter
// (which may drop its privileges). Under the lock each one re-reads what the others saved, so the best of them is
// what should stay: the rounds where it did not, each with what stayed.
constexpr int kRounds = 300;

std::vector<std::string> RoundsThatLostTheBest(int writerCount, void (*prepareRound)(), void (*asWriter)()) {
    std::vector<std::string> lost;
    for (int round = 0; round < kRounds; ++round) {
        prepareRound();
        SetRecord(0, "");
        int start[2];
        if (pipe(start) != 0) return {"no pipe"};
        std::vector<pid_t> writers;
        for (int writer = 0; writer < writerCount; ++writer) {
            // Each round hands the best score to another writer.
            const int score = 10 + (writer * 7 + round) % writerCount;
            writers.push_back(Spawn([&] {
                asWriter();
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
        const int best = 10 + writerCount - 1;
        const std::string expected = std::to_string(best) + " writer" + std::to_string(best) + "\t";
        const std::string got = ReadBytes("gravola.ini");
        if (got != expected) lost.push_back("round " + std::to_string(round) + ": " + Printable(got));
    }
    return lost;
}

void StartFromFirst() {
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteBytes("gravola.ini", "5 first\t");
}

TEST_F(HighScoreFileTest, SixteenRacingWritersKeepTheBestScoreInEveryRound) {
    const std::vector<std::string> lost = RoundsThatLostTheBest(16, StartFromFirst, [] {});
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kRounds << " rounds lost the best score, e.g. "
                              << (lost.empty() ? "" : lost.front());
}

// The account the racing writers below play as: not root, for whom every file would be writable.
struct Player {
    uid_t uid;
    gid_t gid;
};
Player otherPlayer = {0, 0};

void BecomeOtherPlayer() {
    if (setgroups(0, nullptr) != 0 || setgid(otherPlayer.gid) != 0 || setuid(otherPlayer.uid) != 0) _exit(1);
}

// A lock file made by another player (here root) whose umask kept others from writing it, in a folder the players
// share: one who may only read it still takes the lock, so thirty-two games ending at once keep the best score.
void StartWithAnotherPlayersLockFile() {
    StartFromFirst();
    WriteBytes(kLockName, "");
    chmod(kLockName, 0644);
}

TEST_F(HighScoreFileTest, ALockFileAnotherPlayerMadeKeepsThirtyTwoRacingWritersInLine) {
    if (geteuid() != 0) GTEST_SKIP() << "making a lock file of another user needs root";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody to play as";
    otherPlayer = {nobody->pw_uid, nobody->pw_gid};
    ASSERT_EQ(chown(".", otherPlayer.uid, otherPlayer.gid), 0);
    const std::vector<std::string> lost = RoundsThatLostTheBest(32, StartWithAnotherPlayersLockFile, BecomeOtherPlayer);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kRounds << " rounds lost the best score, e.g. "
                              << (lost.empty() ? "" : lost.front());
    struct stat status = {};
    ASSERT_EQ(stat(kLockName, &status), 0);
    EXPECT_EQ(status.st_uid, 0u) << "the other player's lock file was replaced";
}

// The first save makes the lock file readable and writable by all who may write into the folder, whatever the umask
// of its maker, so that every player of a shared folder takes the same lock.
TEST_F(HighScoreFileTest, ANewLockFileIsWritableByAllWhoMayWriteTheFolder) {
    struct Case {
        mode_t folder;
        mode_t mask;
        mode_t expected;
    } const cases[] = {
        {0755, 022, 0644}, {0700, 077, 0600},  {0775, 022, 0664},
        {0775, 077, 0660}, {01777, 022, 0666}, {0757, 027, 0646},
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        ASSERT_EQ(chmod(".", c.folder), 0);
        const mode_t previousMask = umask(c.mask);
        SetRecord(0, "");
        const bool saved = RecordScoreIfBest(10, "first");
        umask(previousMask);
        chmod(".", 0700);
        struct stat status = {};
        ASSERT_EQ(stat(kLockName, &status), 0);
        EXPECT_TRUE(saved);
        EXPECT_EQ(status.st_mode & 07777, c.expected)
            << "folder " << std::oct << c.folder << ", umask " << c.mask << ": got " << (status.st_mode & 07777);
    }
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
        // Once the record holds a score of this round the saver is in its saves, one after another; the kill then
        // comes a moment later that differs from kill to kill, so that it falls at another point of a save.
        const auto givenUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::atoll(ReadBytes("gravola.ini").c_str()) < round * 100000LL &&
               std::chrono::steady_clock::now() < givenUpAt) {
            sched_yield();
        }
        usleep(static_cast<useconds_t>((round * 737) % 3000));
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
