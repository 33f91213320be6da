// Playing a piece from outside: New by its mnemonics, shifts, turns and soft drop by whole cells, and pause.
#include "gravola_fixture.h"

#include <algorithm>
#include <iostream>

namespace {

// Each template's colour and the well column its leftmost cell takes at spawn (the piece stands at x = 4).
struct SpawnLook {
    Colour colour;
    int leftColumn;
    bool square;
};
// clang-format off
constexpr SpawnLook kSpawnLooks[] = {
    {0x00FFFFFF, 5, false},  // bar, in its grid's second column
    {0x0000FFFF, 5, false},
    {0x00FF00FF, 4, false},
    {0x00FFFF00, 4, false},
    {0x0000FF00, 4, false},
    {0x000000FF, 4, false},
    {0x00FF0000, 4, true},   // square
};
// clang-format on

struct SeenPiece {
    std::vector<CellPosition> cells;
    Colour colour = kBlack;
};

// The falling piece while the well holds nothing else: exactly four cells, each drawn whole.
std::optional<SeenPiece> LonePiece(const Screenshot& shot, Point origin) {
    SeenPiece piece{FilledCells(shot, origin), kBlack};
    if (piece.cells.size() != 4) return std::nullopt;
    for (const CellPosition& cell : piece.cells)
        if (!CellDrawnWhole(shot, origin, cell)) return std::nullopt;
    piece.colour = CellColour(shot, origin, piece.cells[0].row, piece.cells[0].column);
    return piece;
}

int LeftColumn(const std::vector<CellPosition>& cells) {
    int left = kWellColumns;
    for (const CellPosition& cell : cells) left = std::min(left, cell.column);
    return left;
}

class PlayTest : public GravolaTest {
protected:
    // Starts a game through Alt+G, N and waits for its first piece.
    SeenPiece StartGame() {
        Start("win98");
        WaitForMainWindow();
        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        std::optional<SeenPiece> piece;
        EXPECT_TRUE(WaitUntil([&] { return (piece = LonePiece(Shot(), origin)).has_value(); }, 10))
            << "New through Alt+G, N showed no piece";
        return piece.value_or(SeenPiece{});
    }

    // Waits until the lone piece satisfies the condition; the piece last seen.
    bool WaitForPiece(const std::function<bool(const SeenPiece&)>& condition, SeenPiece& seen) {
        return WaitUntil(
            [&] {
                std::optional<SeenPiece> piece = LonePiece(Shot(), origin);
                if (piece) seen = *piece;
                return piece && condition(*piece);
            },
            5);
    }
};

// The first piece of a game falls a row every nine ticks of the 9x clock, whatever period the timer honours. Timed by
// watching a screen that a busy machine may show late, the pace is held to a tenth either way and printed; the
// Windows NT family's own timers would make it four to five times faster.
TEST_F(PlayTest, TheFirstPieceFallsARowEveryNineTicksOfTheNinexClock) {
    StartGame();
    ASSERT_FALSE(HasFailure());
    const double pace = MillisecondsPerRow(8);
    std::cout << "the first piece fell a row every " << pace << " ms, against " << kFirstPieceMsPerRow << "\n";
    EXPECT_NEAR(pace, kFirstPieceMsPerRow, kFirstPieceMsPerRow / 10) << "milliseconds a row (-1: no steady fall seen)";
}

TEST_F(PlayTest, NewPieceShiftsTurnsAndDropsByWholeCells) {
    SeenPiece first = StartGame();
    ASSERT_EQ(first.cells.size(), 4u);
    const SpawnLook* look = nullptr;
    for (const SpawnLook& candidate : kSpawnLooks)
        if (candidate.colour == first.colour) look = &candidate;
    ASSERT_NE(look, nullptr) << std::hex << "the piece's colour 0x" << first.colour << " is no piece colour";
    EXPECT_EQ(LeftColumn(first.cells), look->leftColumn) << "spawned at " << Describe(first.cells);
    const std::vector<CellPosition> shape = ShapeOf(first.cells);
    const int left = LeftColumn(first.cells);

    // Gravity may move the piece down meanwhile; only columns and shape are compared.
    SeenPiece seen;
    TapKey("Right");
    EXPECT_TRUE(WaitForPiece(
        [&](const SeenPiece& p) { return ShapeOf(p.cells) == shape && LeftColumn(p.cells) == left + 1; }, seen))
        << "Right did not move the piece one cell: " << Describe(seen.cells);
    TapKey("Left");
    EXPECT_TRUE(WaitForPiece(
        [&](const SeenPiece& p) { return ShapeOf(p.cells) == shape && LeftColumn(p.cells) == left; }, seen))
        << "Left did not move the piece back one cell: " << Describe(seen.cells);

    TapKey("Up");
    std::vector<CellPosition> turned = shape;
    if (look->square) {
        Settle(0.3);
        ASSERT_TRUE(WaitForPiece([](const SeenPiece&) { return true; }, seen));
        EXPECT_EQ(ShapeOf(seen.cells), shape) << "a turn changed the square";
    } else {
        EXPECT_TRUE(WaitForPiece([&](const SeenPiece& p) { return ShapeOf(p.cells) != shape; }, seen))
            << "Up did not turn the piece: " << Describe(seen.cells);
        turned = ShapeOf(seen.cells);
    }
    const int turnedLeft = LeftColumn(seen.cells);

    // Held down, the piece comes to rest on the floor whole, in its columns, and the next one appears.
    PressKey("Down");
    bool landed = WaitUntil(
        [&] {
            Screenshot shot = Shot();
            std::vector<CellPosition> resting;
            for (const CellPosition& cell : FilledCells(shot, origin))
                if (cell.row > kWellRows - 5 && CellColour(shot, origin, cell.row, cell.column) == first.colour &&
                    CellDrawnWhole(shot, origin, cell))
                    resting.push_back(cell);
            bool onFloor = std::any_of(resting.begin(), resting.end(),
                                       [](const CellPosition& cell) { return cell.row == kWellRows - 1; });
            return onFloor && ShapeOf(resting) == turned && LeftColumn(resting) == turnedLeft;
        },
        10);
    ReleaseKey("Down");
    EXPECT_TRUE(landed) << "the piece never rested on the floor as turned: " << Describe(FilledCells(lastShot, origin));
}

// Down held while the keyboard goes to another program is let go by the desktop: soft drop stays on when the keyboard
// comes back, whether Down went up in the other program's window or on coming back, until Down is pressed and
// released in the main window. Each way of letting go is a test of its own, on a program of its own.
class SoftDropTest : public PlayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SoftDropTest, SoftDropStaysOnWhenDownWasHeldWhileAnotherProgramHadTheKeyboard) {
    // gravola.exe does the same under Wine on a quiet machine, but beside the other Wine scenarios Wine at times
    // misses the closing tap of Down for several seconds, and the test would say so of the program.
    if (UnderWine()) GTEST_SKIP() << "measured on the native program; under load Wine drops the closing tap";
    const bool releasedThere = GetParam();
    SeenPiece first = StartGame();
    ASSERT_EQ(first.cells.size(), 4u);
    const std::optional<unsigned long> main = FindWindowByTitle(kMainTitle);
    ASSERT_TRUE(main);
    const unsigned long other = MapOtherProgramsWindow();
    ASSERT_NE(other, 0u) << "no window of another program to give the keyboard to";
    PressKey("Down");
    FocusWindow(other);
    if (releasedThere) ReleaseKey("Down");
    Settle(0.1);
    FocusWindow(*main);
    if (!releasedThere) {
        Settle(0.1);
        ReleaseKey("Down");
    }

    // At the game's pace a row takes half a second; with soft drop on, one tick of 55 ms.
    const bool landed = WaitUntil(
        [&] {
            Screenshot shot = Shot();
            for (const CellPosition& cell : FilledCells(shot, origin))
                if (cell.row == kWellRows - 1) return true;
            return false;
        },
        3);
    DestroyOtherProgramsWindow(other);
    EXPECT_TRUE(landed) << "soft drop ended though Down never went up in the main window: "
                        << Describe(FilledCells(lastShot, origin));

    // The next piece then falls at the game's pace: at soft drop's it would have landed too.
    TapKey("Down");
    Settle(1.3);
    const std::vector<CellPosition> cells = FilledCells(Shot(), origin);
    EXPECT_EQ(cells.size(), 8u) << "Down pressed and released in the main window did not end soft drop: "
                                << Describe(cells);
}

INSTANTIATE_TEST_SUITE_P(LetGo, SoftDropTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& letGo) {
                             return letGo.param ? "InTheOtherProgramsWindow" : "OnComingBack";
                         });

TEST_F(PlayTest, PauseHidesThePieceUntilAnyKeyResumes) {
    SeenPiece first = StartGame();
    ASSERT_EQ(first.cells.size(), 4u);
    const Rect statusLine = OnScreen({0, 390, 194, 406});

    TapWithModifier("Alt_L", "p");
    Screenshot paused;
    EXPECT_TRUE(WaitUntil(
        [&] {
            paused = Shot();
            return paused.Count(kStatusTextColour, statusLine) > 0 && FilledCells(paused, origin).empty();
        },
        5))
        << "Alt+P did not show the paused line with the piece hidden";
    EXPECT_GT(paused.Count(kScoreTextColour, OnScreen({5, 305, 150, 322})), 0) << "the score vanished in pause";

    TapKey("q");
    SeenPiece seen;
    EXPECT_TRUE(WaitForPiece(
        [&](const SeenPiece& p) {
            return ShapeOf(p.cells) == ShapeOf(first.cells) && lastShot.Count(kStatusTextColour, statusLine) == 0;
        },
        seen))
        << "a key did not resume play: the paused line stays or the piece is gone";
}

}  // namespace
