// A Linux player's path through the native gravola on an X server: start, New, move, a game to its end, the record, Exit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "player.h"
#include "private_xvfb.h"

namespace fs = std::filesystem;

namespace {

// Plays one whole game against the real program: forks it in a scratch directory, drives it with
// keys on a private X server, and judges it by screenshots, its exit code and the gravola.ini it
// leaves. The steps build on each other, so a failed wait ends the test at once. Screen positions
// rest on origin, which the first wait finds in the picture; OnScreen and FilledCells are of use
// only after that.
constexpr int kCell = 15;
// In the window's client coordinates, so it has to go through OnScreen before it is used on a
// screenshot.
constexpr Rect kStatusLine = {0, 390, 194, 406};

struct Cell {
    int row, column;
    bool operator==(const Cell&) const = default;
};

class NativePlayTest : public testing::Test {
protected:
    // Runs once for the suite. Without a display it leaves a reason, and SetUp then skips the test
    // instead of failing it.
    static void SetUpTestSuite() {
        skipReason = StartPrivateXvfb(1024, 768);
        if (skipReason.empty() && !ConnectToDisplay()) skipReason = "the private X server does not answer";
        if (skipReason.empty()) DisableKeyRepeat();  // a held key stays one press, as the scenario wants
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        // The process id keeps test runs going on at the same time out of each other's directory.
        workDir = fs::temp_directory_path() / ("gravola-native-play-" + std::to_string(getpid()));
        fs::create_directories(workDir);
        for (const char* cue : {"aha.wav", "dn.wav", "down.wav", "end.wav"})
            fs::copy_file(fs::path(GRAVOLA_CUES) / cue, workDir / cue, fs::copy_options::overwrite_existing);
    }

    void TearDown() override {
        // After a skip pid is still -1, and kill with -1 would signal every process the user may
        // signal. Waiting for the end comes before the directory is removed.
        if (pid > 0 && !exited) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!workDir.empty()) fs::remove_all(workDir);
    }

    void Start() {
        pid = fork();
        if (pid == 0) {
            // The child leaves by _exit so that it does not run the test program's own exit
            // handlers. Exited would report 126 for a failed chdir and 127 for a failed exec.
            if (chdir(workDir.c_str()) != 0) _exit(126);
            execl(GRAVOLA_PROGRAM, "gravola", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    bool Exited(int* code) {
        int status = 0;
        // A child can be reaped only once, so the result is remembered for later calls. An end by
        // signal gives -1.
        if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        *code = exitCode;
        return exited;
    }

    // Keeps the picture, so checks after a wait look at the very one that satisfied it.
    Screenshot Shot() { return lastShot = TakeScreenshot(); }

    Rect OnScreen(Rect client) const {
        return {origin.x + client.left, origin.y + client.top, origin.x + client.right, origin.y + client.bottom};
    }

    // Looks at the middle pixel of each cell: row 2, column 3 is read at (52, 37) from the origin.
    // The cells come out row by row, and Moved keeps that order, so two lists can be compared
    // directly.
    std::vector<Cell> FilledCells(const Screenshot& shot) const {
        std::vector<Cell> cells;
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 10; ++column)
                if (shot.At(origin.x + column * kCell + kCell / 2, origin.y + row * kCell + kCell / 2) != kBlack)
                    cells.push_back({row, column});
        return cells;
    }

    static std::vector<Cell> Moved(std::vector<Cell> cells, int rows, int columns) {
        for (Cell& cell : cells) cell = {cell.row + rows, cell.column + columns};
        return cells;
    }

    // A missing file gives an empty string, which then fails the match against the expected
    // record.
    std::string ReadRecord() const {
        std::ifstream file(workDir / "gravola.ini", std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

    static inline std::string skipReason;
    fs::path workDir;
    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;
    Point origin{0, 0};
    Screenshot lastShot;
};

TEST_F(NativePlayTest, APlayerStartsMovesAPiecePlaysToTheEndRecordsAnonymousAndExits) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return FindWindowByTitle(kMainTitle).has_value(); }, 20)) << "no game window";
    ASSERT_TRUE(WaitUntil([&] {
        std::optional<Point> found = FindWellOrigin(Shot());
        if (found) origin = *found;
        return found.has_value() && lastShot.Count(kStatusTextColour, OnScreen(kStatusLine)) > 0;
    }, 20)) << "the first picture did not come";

    // The first picture: an empty well in its one-pixel grey frame, the score lines and the game-over line.
    EXPECT_TRUE(FilledCells(lastShot).empty());
    // Two full rows of 150 and two columns of 298, as the rows already count the corners: 896
    // pixels.
    EXPECT_EQ(lastShot.Count(kFrameGrey, OnScreen({0, 0, 150, 300})), 2 * 150 + 2 * 298);
    EXPECT_GT(lastShot.Count(kScoreTextColour, OnScreen({5, 305, 150, 346})), 0) << "no SCORE and LEVEL lines";

    FocusWindow(*FindWindowByTitle(kMainTitle));
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    std::vector<Cell> piece;
    ASSERT_TRUE(WaitUntil([&] { return (piece = FilledCells(Shot())).size() == 4; }, 10)) << "New showed no piece";

    // Shifted left by one whole cell, whatever gravity did meanwhile.
    TapKey("Left");
    std::vector<Cell> shifted;
    EXPECT_TRUE(WaitUntil([&] {
        shifted = FilledCells(Shot());
        // Gravity may pull the piece down between the two pictures, so up to three rows of fall
        // are accepted.
        for (int fall = 0; fall <= 3; ++fall)
            if (shifted == Moved(piece, fall, -1)) return true;
        return false;
    }, 5)) << "Left did not shift the piece by one column";

    TapKey("Up");
    Settle(0.3);
    EXPECT_EQ(4u, FilledCells(Shot()).size()) << "a turned piece still has four cells";

    // Held down, every piece falls where it spawns until the next one cannot enter.
    PressKey("Down");
    ASSERT_TRUE(WaitUntil([] { return FindWindowByTitle("Name:").has_value(); }, 90)) << "the game did not end";
    const std::vector<Cell> stack = FilledCells(Shot());
    FocusWindow(*FindWindowByTitle("Name:"));
    Settle(0.2);
    TapKey("Return");
    ReleaseKey("Down");
    ASSERT_TRUE(WaitUntil([] { return !FindWindowByTitle("Name:").has_value(); }, 10)) << "Enter did not confirm";

    std::smatch match;
    const std::string record = ReadRecord();
    // The whole file has to match, so nothing may follow the tab.
    ASSERT_TRUE(std::regex_match(record, match, std::regex("(\\d+) Anonymous\t"))) << "gravola.ini holds [" << record << "]";
    const int score = std::stoi(match[1]);
    const int cells = static_cast<int>(stack.size());
    // The bounds fit one point for each four-cell piece: 40 cells allow a score of 10 or 11, and
    // 42 cells only 11.
    EXPECT_GE(score, (cells + 3) / 4) << cells << " cells in the well";
    EXPECT_LE(score, cells / 4 + 1) << cells << " cells in the well";

    FocusWindow(*FindWindowByTitle(kMainTitle));
    TapWithModifier("Alt_L", "g");
    TapKey("x");
    int code = -1;
    ASSERT_TRUE(WaitUntil([&] { return Exited(&code); }, 10)) << "Exit did not end the program";
    EXPECT_EQ(0, code);
}

}  // namespace
