// Start-up as a player sees it: the platform warning, the first picture before any game, and Exit.
#include "gravola_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

// The client area's pixels, each picture read from its own client corner, that differ; and the first of them.
struct Difference {
    int count = 0;
    Point first{-1, -1};
};

Difference CompareClientAreas(const Screenshot& a, Point aCorner, const Screenshot& b, Point bCorner) {
    Difference difference;
    const int width = kMainClientOnScreen.right - kMainClientOnScreen.left;
    const int height = kMainClientOnScreen.bottom - kMainClientOnScreen.top;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.At(aCorner.x + x, aCorner.y + y) != b.At(bCorner.x + x, bCorner.y + y) && difference.count++ == 0)
                difference.first = {x, y};
    return difference;
}

TEST_F(GravolaTest, UnderWindowsNtAWarningComesBeforeTheWindowAndExitEndsARunningGame) {
    if (!UnderWine()) {
        GTEST_SKIP() << "the native program always reports the Windows 95/98 family";
    }
    Start("");  // the prefix's default version, of the NT family
    ASSERT_TRUE(WaitForWindow("Warning")) << "no Warning box at start";
    EXPECT_FALSE(FindWindowByTitle(kMainTitle).has_value()) << "the main window opened before the warning";

    FocusOn("Warning");
    TapKey("Return");
    ASSERT_TRUE(WaitForWindowGone("Warning"));
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());

    FocusOn(kMainTitle);
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    ASSERT_TRUE(WaitUntil([&] { return FilledCells(Shot(), origin).size() == 4; }, 10)) << "New showed no piece";

    TapWithModifier("Alt_L", "g");
    TapKey("x");
    ASSERT_TRUE(WaitForExit()) << "Exit did not end the process";
    EXPECT_EQ(program.exitCode, 0) << "-1: no exit code reported (Wine's process ended by signal " << program.exitSignal
                                   << ")";
    EXPECT_EQ(ReadWorkFile(program, "gravola.ini"), "") << "Exit asked for a name or saved a score";
}

TEST_F(GravolaTest, UnderWindows98TheFirstPictureShowsAnIdleGameWithoutWarning) {
    Start("win98");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    for (const std::string& title : VisibleWindowTitles()) EXPECT_NE(title, "Warning");

    // The client area, the X window below its menu bar, has the classic size and holds the well at its corner.
    std::optional<Rect> client = MainClientOnScreen();
    ASSERT_TRUE(client.has_value()) << "no X window titled " << kMainTitle;
    EXPECT_EQ(*client, kMainClientOnScreen);
    EXPECT_EQ(origin.x, client->left) << "the grey frame does not sit at the client origin";
    EXPECT_EQ(origin.y, client->top) << "the grey frame does not sit at the client origin";
    if (UnderWine()) {
        std::optional<Rect> inspected = InspectRect({"client", kMainTitle});
        ASSERT_TRUE(inspected.has_value()) << "the inspector cannot see the main window";
        EXPECT_EQ(*inspected, *client) << "the inspector's client area is not the X window below a " << kMenuBarHeight
                                       << "-pixel menu bar";
    }

    // The picture settles after the first paint; every check reads the same shot.
    ExpectIdleFirstPicture(WaitForStatusLine(), *client);

    // With no gravola.ini the Hi-scores dialog keeps its template's texts.
    ClickMenuBarItem(2);
    ASSERT_TRUE(WaitForWindow("Hi - scores")) << "the menu bar's Hi-scores did not open the dialog";
    if (UnderWine()) {  // a control's text is read through the inspector, which only Wine's programs answer
        EXPECT_EQ(Inspect({"text", "Hi - scores", "100"}), "[noname]");
        EXPECT_EQ(Inspect({"text", "Hi - scores", "101"}), "[0]");
    }
    FocusOn("Hi - scores");
    TapKey("Return");
    EXPECT_TRUE(WaitForWindowGone("Hi - scores")) << "Enter did not close the Hi-scores dialog";
}

}  // namespace

namespace {

// Both programs on one display: gravola.exe's first picture, then the native program's, the same pixels, text
// included, in the 194 x 406 client area below the menu bar.
TEST_F(GravolaTest, UnderWindows98BothProgramsDrawTheSameFirstPicture) {
    if (!UnderWine()) {
        GTEST_SKIP() << "it compares gravola.exe under Wine with the native program";
    }
    const char* native = std::getenv("GRAVOLA_NATIVE");
    ASSERT_TRUE(native && access(native, X_OK) == 0) << "GRAVOLA_NATIVE names no native program to compare with";

    // Two shots in a row that agree: no paint was under way.
    auto settledPicture = [&] {
        Screenshot before = WaitForStatusLine(), now;
        WaitUntil(
            [&] {
                Settle(0.1);
                now = Shot();
                const bool same = CompareClientAreas(before, origin, now, origin).count == 0;
                before = now;
                return same;
            },
            10);
        return now;
    };

    Start("win98");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    const Screenshot exePicture = settledPicture();
    const Point exeCorner = origin;
    ASSERT_GT(exePicture.Count(kStatusTextColour, OnScreen({0, 390, 194, 406})), 0)
        << "gravola.exe drew no status line";
    FocusOn(kMainTitle);
    TapWithModifier("Alt_L", "g");
    TapKey("x");
    ASSERT_TRUE(WaitForExit()) << "Exit did not end gravola.exe";
    ASSERT_TRUE(WaitForWindowGone(kMainTitle)) << "gravola.exe's window stays after its exit";
    StopProgram(program);

    program = StartNativeProgram(native, "");
    ASSERT_GT(program.pid, 0) << "could not start " << native;
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    const Screenshot nativePicture = settledPicture();
    ASSERT_GT(nativePicture.Count(kStatusTextColour, OnScreen({0, 390, 194, 406})), 0)
        << "the native program drew no status line";
    EXPECT_EQ(origin, exeCorner) << "the two client areas lie at different places on the screen";

    const Difference difference = CompareClientAreas(exePicture, exeCorner, nativePicture, origin);
    if (difference.count != 0) {
        const char* folder = std::getenv("GRAVOLA_ARTIFACTS");
        const std::string stem = std::string(folder && *folder ? folder : ".") + "/first-picture-";
        SaveScreenshot(exePicture, stem + "exe.ppm");
        SaveScreenshot(nativePicture, stem + "native.ppm");
        const Point at = difference.first;
        std::ostringstream colours;
        colours << std::hex << "0x" << exePicture.At(exeCorner.x + at.x, exeCorner.y + at.y) << " against 0x"
                << nativePicture.At(origin.x + at.x, origin.y + at.y);
        ADD_FAILURE() << difference.count << " pixels of the client area differ, the first at client (" << at.x << ", "
                      << at.y << "): the exe's " << colours.str() << " the native program's; both pictures "
                      << "saved as " << stem << "exe.ppm and " << stem << "native.ppm";
    }
}

}  // namespace
