// gravola.exe as a player of today's Windows meets it: Wine's NT setting, Wine's own faces, 96 to 192 DPI.
#include "gravola_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

namespace {

// Registered only in a prefix made for it (tests/wine): of the NT family, without Windows 98's bitmap faces. Each
// test plays every DPI in the one Wine session, the desktop's DPI changed between the programs' runs.
class TodaysWindowsTest : public GravolaTest {
protected:
    void SetUp() override {
        GravolaTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(UnderWine()) << "today's Windows is played only by gravola.exe under Wine";
        const std::filesystem::path fonts = std::filesystem::path(std::getenv("WINEPREFIX")) / "drive_c/windows/Fonts";
        for (const char* classicFace : {"ms_sans_serif.ttf", "system.ttf"}) {
            ASSERT_FALSE(std::filesystem::exists(fonts / classicFace))
                << "the prefix holds Windows 98's " << classicFace << ": it should draw with Wine's own faces";
        }
    }

    // Starts gravola.exe at the DPI, answers the NT family's warning and waits for the first picture; the client
    // area on the screen.
    Rect StartAt(int dpi) {
        EXPECT_TRUE(SetDesktopDpi(dpi)) << "the desktop's DPI could not be set";
        Start("");  // the prefix's own version, Windows 10
        EXPECT_TRUE(WaitForWindow("Warning")) << "no Warning box at start";
        FocusOn("Warning");
        TapKey("Return");
        EXPECT_TRUE(WaitForWindowGone("Warning"));
        WaitForMainWindow();
        std::optional<Rect> client = InspectRect({"client", kMainTitle});
        EXPECT_TRUE(client.has_value()) << "the inspector cannot see the main window";
        return client.value_or(Rect{});
    }

    void Exit() {
        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("x");
        EXPECT_TRUE(WaitForExit()) << "Exit did not end the process";
        StopProgram(program);
    }
};

TEST_F(TodaysWindowsTest, AtEveryDpiTheWholeClientAreaShowsTheFirstPicture) {
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        const Rect client = StartAt(dpi);
        if (HasFatalFailure()) return;
        const int width = client.right - client.left, height = client.bottom - client.top;
        std::cout << dpi << " DPI: the client area is " << width << " x " << height << " at (" << client.left << ", "
                  << client.top << ")\n";
        // 194 x 406, or wider where the caption's buttons need more and taller where the status line's face is.
        EXPECT_GE(width, 194);
        EXPECT_GE(height, 406);
        EXPECT_LE(width, 240);
        EXPECT_LE(height, 440);
        EXPECT_EQ(client.left, origin.x) << "the well does not sit at the client area's corner";
        EXPECT_EQ(client.top, origin.y) << "the well does not sit at the client area's corner";
        EXPECT_LE(client.right, 1024) << "the client area runs off the screen";
        EXPECT_LE(client.bottom, 768) << "the client area runs off the screen";
        const Screenshot shot = WaitForStatusLine();
        ExpectIdleFirstPicture(shot, client);
        Exit();
    }
}

// A game from New to the Name dialog: the first piece at the 9x pace, then the down arrow held to the end.
TEST_F(TodaysWindowsTest, AtEveryDpiAGameFallsAtTheNinexPaceAndEndsInTheNameDialog) {
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        StartAt(dpi);
        if (HasFatalFailure()) return;
        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        ASSERT_TRUE(WaitUntil([&] { return FilledCells(Shot(), origin).size() == 4; }, 10)) << "New showed no piece";
        const double pace = MillisecondsPerRow(8);
        std::cout << dpi << " DPI: the first piece fell a row every " << pace << " ms\n";
        EXPECT_NEAR(pace, kFirstPieceMsPerRow, kFirstPieceMsPerRow / 10) << "milliseconds a row";

        PressKey("Down");
        ASSERT_TRUE(WaitForWindow("Name:", 120)) << "the game did not end with the Name dialog";
        FocusOn("Name:");
        TapKey("Return");
        ReleaseKey("Down");
        ASSERT_TRUE(WaitForWindowGone("Name:")) << "Enter did not confirm the Name dialog";
        const std::string file = ReadWorkFile(program, "gravola.ini");
        EXPECT_TRUE(std::regex_match(file, std::regex("[1-9][0-9]* Anonymous\t")))
            << "gravola.ini holds [" << file << "]";
        EXPECT_TRUE(WaitUntil(
            [&] {
                return Shot().Count(kStatusTextColour, OnScreen({0, 390, 194, 406})) > 0;
            },
            10))
            << "no game-over line after the Name dialog";
        Exit();
    }
}

}  // namespace
