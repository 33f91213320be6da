// A game played to its end with the down arrow held: the Name dialog, the record in gravola.ini, Hi-scores.
#include "gravola_fixture.h"

#include <regex>

namespace {

constexpr int kNameEdit = 101;

// How many pixels of the area differ between the two pictures.
int DifferingPixels(const Screenshot& a, const Screenshot& b, Rect area) {
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.At(x, y) != b.At(x, y)) ++differing;
    return differing;
}

class GameOverTest : public GravolaTest {
protected:
    Screenshot firstPicture;

    // Starts a game and holds the down arrow until the Name dialog opens; the well's cells at the end.
    // Every piece drops where it spawns, so the stack grows in the middle until the next one cannot enter.
    std::vector<CellPosition> PlayToTheEnd(const std::string& iniContent) {
        Start("win98", iniContent);
        WaitForMainWindow();
        firstPicture = lastShot;
        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        EXPECT_TRUE(WaitUntil([&] { return !FilledCells(Shot(), origin).empty(); }, 10)) << "New showed no piece";
        PressKey("Down");
        EXPECT_TRUE(WaitForWindow("Name:", 120)) << "the game did not end with the Name dialog";
        Screenshot end;
        EXPECT_TRUE(WaitUntil(
            [&] {
                end = Shot();
                return end.Count(kStatusTextColour, OnScreen({0, 390, 194, 406})) > 0;
            },
            10))
            << "no game-over line behind the Name dialog";
        return FilledCells(end, origin);
    }
};

TEST_F(GameOverTest, HoldingDownEndsTheGameAndEnterRecordsAnonymous) {
    const std::vector<CellPosition> stack = PlayToTheEnd("");
    ASSERT_FALSE(HasFailure());
    for (const CellPosition& cell : stack) {
        EXPECT_TRUE(cell.column >= 4 && cell.column <= 7) << "a cell outside the spawn columns: " << Describe(stack);
        EXPECT_TRUE(CellDrawnWhole(lastShot, origin, cell)) << "cell " << Describe({cell}) << " is not drawn whole";
    }

    // Centred on the screen, the dialog offers "Anonymous", all selected, with the keyboard on its OK button.
    ExpectDialogLayout("Name:");
    if (UnderWine()) {  // text, selection and focus are read through the inspector, which only Wine's programs answer
        EXPECT_EQ(Inspect({"text", "Name:", std::to_string(kNameEdit)}), "[Anonymous]");
        EXPECT_EQ(Inspect({"selection", "Name:", std::to_string(kNameEdit)}), "0 9");
        EXPECT_EQ(Inspect({"focus", "Name:"}), std::to_string(kOkButton));
    }

    FocusOn("Name:");
    TapKey("Return");
    ReleaseKey("Down");
    ASSERT_TRUE(WaitForWindowGone("Name:")) << "Enter did not confirm the Name dialog";

    // No row can fill from the middle columns alone, so the score counts locked pieces: each added four
    // cells but the last, which locked over the stack where it stood.
    const std::string file = ReadWorkFile(program, "gravola.ini");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(file, match, std::regex("(\\d+) Anonymous\t")))
        << "gravola.ini holds [" << file << "], not the score, a space, Anonymous and a tab";
    const int score = std::stoi(match[1]);
    const int cells = static_cast<int>(stack.size());
    EXPECT_GE(score, (cells + 3) / 4) << cells << " cells in the well";
    EXPECT_LE(score, cells / 4 + 1) << cells << " cells in the well";

    ClickMenuBarItem(2);
    ASSERT_TRUE(WaitForWindow("Hi - scores"));
    if (UnderWine()) {  // a control's text is read through the inspector, which only Wine's programs answer
        EXPECT_EQ(Inspect({"text", "Hi - scores", "100"}), "[Anonymous" + std::string(41, ' ') + "]");
        EXPECT_EQ(Inspect({"text", "Hi - scores", "101"}), "[" + std::to_string(score) + "]");
    }
    ExpectEscapeLeavesOpenAndEnterCloses("Hi - scores");

    // A new game shows SCORE: 0 and LEVEL: 0 again, with no digit of the longer old score left over.
    FocusOn(kMainTitle);
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    const Rect scoreLines = OnScreen({5, 305, 135, 346});
    EXPECT_TRUE(WaitUntil([&] { return DifferingPixels(Shot(), firstPicture, scoreLines) == 0; }, 5))
        << DifferingPixels(lastShot, firstPicture, scoreLines) << " pixels of the score lines differ from the "
        << "first picture's after New (the last score was " << score << ")";

    // Exit in the middle of that game ends the program at once, asking for no name and leaving the record alone.
    TapWithModifier("Alt_L", "g");
    TapKey("x");
    ASSERT_TRUE(WaitForExit()) << "Exit did not end the process";
    EXPECT_EQ(program.exitCode, 0) << "-1: no exit code reported (the process ended by signal " << program.exitSignal
                                   << ")";
    EXPECT_EQ(ReadWorkFile(program, "gravola.ini"), file) << "Exit changed the record";
}

TEST_F(GameOverTest, ALowerScoreKeepsTheStoredRecordThoughANameIsTyped) {
    PlayToTheEnd("1000 Champion\t");
    ASSERT_FALSE(HasFailure());
    // Tab takes the keyboard into the edit box, selecting its text, which typing then replaces.
    FocusOn("Name:");
    ReleaseKey("Down");
    TapKey("Tab");
    TapWithModifier("Shift_L", "b");
    TapKey("o");
    TapKey("b");
    if (UnderWine()) {  // a control's text is read through the inspector, which only Wine's programs answer
        EXPECT_TRUE(WaitUntil(
            [] {
                return Inspect({"text", "Name:", std::to_string(kNameEdit)}) == "[Bob]";
            },
            5))
            << "typing after Tab did not replace the name: " << Inspect({"text", "Name:", std::to_string(kNameEdit)});
    }
    TapKey("Return");
    ASSERT_TRUE(WaitForWindowGone("Name:")) << "Enter did not confirm the Name dialog";
    EXPECT_EQ(ReadWorkFile(program, "gravola.ini"), "1000 Champion\t");
}

}  // namespace
