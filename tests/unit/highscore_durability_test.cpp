// The high-score writer on POSIX: what it forces to disk and in which order, and what a write that fails or is
// killed at any step leaves behind. The C library calls are seen through the linker's --wrap.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "highscore.h"
#include "highscore_fixture.h"

namespace fs = std::filesystem;

namespace {

// What the wrapped calls do besides being recorded: act normally, fail, or (fclose) hide a failure as some
// C libraries do.
enum class Behaviour { Normal, Fail, HideFailure };

std::vector<std::string> calls;
std::map<std::string, Behaviour> behaviourOf;  // keyed like the recorded calls, "fsync <new file>"

// The writer names its new file afresh each time, after gravola.ini; every such name shows as "<new file>".
std::string Shown(const std::string& name) { return name.starts_with("gravola.ini.") ? "<new file>" : name; }

// What a descriptor is open on: "." for the current directory, else the last part of its path.
std::string NameOf(int descriptor) {
    char target[PATH_MAX];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target, sizeof target);
    if (length < 0) return "?";
    const fs::path path(std::string(target, static_cast<std::size_t>(length)));
    return path == fs::current_path() ? "." : Shown(path.filename().string());
}

Behaviour Record(const std::string& call) {
    calls.push_back(call);
    const auto found = behaviourOf.find(call);
    return found == behaviourOf.end() ? Behaviour::Normal : found->second;
}

}  // namespace

extern "C" {
int __real_fflush(std::FILE* file);
int __real_fsync(int descriptor);
int __real_fclose(std::FILE* file);
int __real_rename(const char* from, const char* to);

int __wrap_fflush(std::FILE* file) {
    const int result = __real_fflush(file);
    return Record("fflush " + NameOf(fileno(file))) == Behaviour::HideFailure ? 0 : result;
}

int __wrap_fsync(int descriptor) {
    if (Record("fsync " + NameOf(descriptor)) != Behaviour::Fail) return __real_fsync(descriptor);
    errno = EIO;
    return -1;
}

int __wrap_fclose(std::FILE* file) {
    const Behaviour behaviour = Record("fclose " + NameOf(fileno(file)));
    const int result = __real_fclose(file);  // closed in every case, so no descriptor leaks into the next case
    if (behaviour == Behaviour::Fail) return EOF;
    return behaviour == Behaviour::HideFailure ? 0 : result;
}

int __wrap_rename(const char* from, const char* to) {
    Record("rename " + Shown(from) + " " + Shown(to));
    return __real_rename(from, to);
}
}

namespace {

const std::string kOldBytes = "300 Ann\t";
const std::string kNewBytes = "999 Zed\t";

class HighScoreDurabilityTest : public HighScoreFileTest {
protected:
    // Writes the record 999 "Zed" over an old file, with the calls recorded; with a full disk, if asked.
    static void WriteOverTheOldFile(bool diskFull = false) {
        WriteBytes("gravola.ini", kOldBytes);
        SetRecord(999, "Zed");
        calls.clear();
        if (diskFull) {
            WithNoRoomForData(WriteHighScoreFile);
        } else {
            WriteHighScoreFile();
        }
    }
    void TearDown() override {
        behaviourOf.clear();
        HighScoreFileTest::TearDown();
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST_F(HighScoreDurabilityTest, TheNewFileIsFlushedAndForcedBeforeTheMoveAndTheDirectoryAfterIt) {
    WriteOverTheOldFile();
    const std::vector<std::string> expected = {
        "fclose gravola.ini",  // the old file was opened only to see that it can be read
        "fflush <new file>",  "fsync <new file>", "fclose <new file>", "rename <new file> gravola.ini", "fsync .",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(ReadBytes("gravola.ini"), kNewBytes);
}

TEST_F(HighScoreDurabilityTest, AStepThatFailsBeforeTheMoveKeepsTheOldFile) {
    struct Case {
        const char* failure;
        std::map<std::string, Behaviour> behaviours;
        bool diskFull;
        std::string expectedBytes;
    } const cases[] = {
        {"forcing the new file to disk fails", {{"fsync <new file>", Behaviour::Fail}}, false, kOldBytes},
        {"closing the new file fails", {{"fclose <new file>", Behaviour::Fail}}, false, kOldBytes},
        // The new file's bytes are in the stream's buffer until the flush finds the disk full.
        {"the disk is full and fclose hides the failed flush",
         {{"fclose <new file>", Behaviour::HideFailure}},
         true,
         kOldBytes},
        {"the disk is full and fflush and fclose hide it, but the stream's error flag is set",
         {{"fflush <new file>", Behaviour::HideFailure}, {"fclose <new file>", Behaviour::HideFailure}},
         true,
         kOldBytes},
        // After the move nothing can bring the old file back; the new one stays.
        {"forcing the directory to disk fails after the move", {{"fsync .", Behaviour::Fail}}, false, kNewBytes},
    };
    for (const Case& c : cases) {
        EmptyDirectory();
        behaviourOf = c.behaviours;
        WriteOverTheOldFile(c.diskFull);
        const std::map<std::string, std::string> expected = {{"gravola.ini", c.expectedBytes}};
        EXPECT_EQ(DirectoryContents(), expected)
            << c.failure << ": got " << Describe(DirectoryContents()) << "after the calls" << Joined(calls);
    }
}

// How a traced write ended: killed before its n-th system call ran, or finished; what gravola.ini then held.
struct KilledWrite {
    bool finished;
    std::string bytes;
};

constexpr int kCannotTrace = 3;

// Runs WriteOverTheOldFile in a child that is killed when it is about to make its n-th system call.
// Empty when this machine does not allow tracing.
std::optional<KilledWrite> WriteKilledBeforeSystemCall(int n) {
    WriteBytes("gravola.ini", kOldBytes);
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
        raise(SIGSTOP);
        SetRecord(999, "Zed");
        WriteHighScoreFile();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) return std::nullopt;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool finished = false;
    bool insideCall = false;  // stops alternate between a call's entry and its exit
    for (int entered = 0;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        insideCall = !insideCall;
        if (!insideCall) continue;
        if (entered++ == n) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    return KilledWrite{finished, ReadBytes("gravola.ini")};
}

TEST_F(HighScoreDurabilityTest, AWriteKilledAtAnySystemCallLeavesTheOldRecordOrTheNewOneWhole) {
    int keptOld = 0;
    int n = 0;
    for (;; ++n) {
        EmptyDirectory();
        const std::optional<KilledWrite> write = WriteKilledBeforeSystemCall(n);
        if (!write) GTEST_SKIP() << "this machine does not allow a process to be traced (ptrace)";
        if (write->bytes == kOldBytes) ++keptOld;
        EXPECT_TRUE(write->bytes == kOldBytes || write->bytes == kNewBytes)
            << "killed before system call " << n << ": gravola.ini holds \"" << Printable(write->bytes) << "\"";
        if (write->finished) {
            EXPECT_EQ(write->bytes, kNewBytes) << "the write ran to its end";
            break;
        }
        ASSERT_LT(n, 10000) << "the traced write never ended";
    }
    // Killed before its first call, the write cannot have touched the file: the old record shows the kills land.
    EXPECT_GT(keptOld, 0) << "no kill left the old record, so none landed before the move";
    EXPECT_GT(n, 5) << "a write of the record made only " << n << " system calls: the tracing did not see them";
}

}  // namespace
