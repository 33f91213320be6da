// Both programs on one display, compared pixel for pixel: the menu bar, the open Game menu and the three dialogs.
#include "gravola_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

namespace {

// The menu bar, the strip above the client area, in client coordinates.
constexpr Rect kMenuBarArea = {0, -kMenuBarHeight, 194, 0};
// The menu's pop-up opens below the bar's Game item, at the client area's top-left corner, over the black well;
// this part of the screen, in client coordinates, holds all of it and the bar with Game selected.
constexpr Rect kGamePopupArea = {0, -kMenuBarHeight, 100, 60};
constexpr Rect kGamePopupCorner = {0, 0, 40, 30};
// Windows 98 and the native program draw menus in "MS Sans Serif" 8, where Wine's prefix has Tahoma.
constexpr int kMenuFontHeight = -11;
constexpr int kMenuFontWeight = 400;
constexpr const char* kMenuFontFace = "MS Sans Serif";

// A fresh prefix draws in Wine's own light colours; Windows 98's standard scheme is the classic grey one the
// native program draws, so the prefix is given it before gravola.exe starts.
constexpr const char* kWindows98Colours = R"(REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Colors]
"ActiveBorder"="192 192 192"
"ActiveTitle"="0 0 128"
"AppWorkSpace"="128 128 128"
"Background"="0 128 128"
"ButtonAlternateFace"="192 192 192"
"ButtonDkShadow"="0 0 0"
"ButtonFace"="192 192 192"
"ButtonHilight"="255 255 255"
"ButtonLight"="192 192 192"
"ButtonShadow"="128 128 128"
"ButtonText"="0 0 0"
"GradientActiveTitle"="16 132 208"
"GradientInactiveTitle"="192 192 192"
"GrayText"="128 128 128"
"Hilight"="0 0 128"
"HilightText"="255 255 255"
"HotTrackingColor"="0 0 255"
"InactiveBorder"="192 192 192"
"InactiveTitle"="128 128 128"
"InactiveTitleText"="192 192 192"
"InfoText"="0 0 0"
"InfoWindow"="255 255 225"
"Menu"="192 192 192"
"MenuBar"="192 192 192"
"MenuHilight"="0 0 128"
"MenuText"="0 0 0"
"Scrollbar"="192 192 192"
"TitleText"="255 255 255"
"Window"="255 255 255"
"WindowFrame"="0 0 0"
"WindowText"="0 0 0"
)";

// The menu face as the registry keeps it: a LOGFONTW's 92 bytes, little-endian, as regedit's hex list.
std::string MenuFontValue() {
    std::string bytes;
    auto add32 = [&](int value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF);
    };
    add32(kMenuFontHeight);
    add32(0);  // width
    add32(0);  // escapement
    add32(0);  // orientation
    add32(kMenuFontWeight);
    bytes.append(8, '\0');  // italic, underline, strike-out, character set, precisions, quality, pitch and family
    for (int at = 0; at < 32; ++at) {
        const char letter = at < static_cast<int>(std::strlen(kMenuFontFace)) ? kMenuFontFace[at] : '\0';
        bytes += letter;
        bytes += '\0';
    }
    std::ostringstream out;
    out << "hex:" << std::hex << std::setfill('0');
    for (std::size_t at = 0; at < bytes.size(); ++at)
        out << (at ? "," : "") << std::setw(2) << (static_cast<unsigned>(bytes[at]) & 0xFF);
    return out.str();
}

// Imports the Windows 98 colours and menu face into the session's prefix; false when regedit fails.
bool UseWindows98Look() {
    const char* scratch = std::getenv("GRAVOLA_SESSION_DIR");
    if (!scratch || !*scratch) return false;
    const std::string path = std::string(scratch) + "/windows98-look.reg";
    std::ofstream(path, std::ios::binary)
        << kWindows98Colours << "\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\n"
        << "\"MenuFont\"=" << MenuFontValue() << "\n";
    std::string windowsPath = "Z:" + path;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    const std::string command = "wine regedit /S '" + windowsPath + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// One program's pictures, each with the screen rectangle it was read from.
struct Pictures {
    Screenshot menuBar;
    Rect menuBarArea{};
    Screenshot pauseSelected;  // the bar with the grayed Pause selected
    Screenshot gamePopup;
    Rect gamePopupArea{};
    Screenshot hiScores;
    Rect hiScoresArea{};
    Screenshot about;
    Rect aboutArea{};
    Screenshot name;
    Rect nameArea{};
};

Screenshot WholeScreen() { return TakeScreenshot(1024, 768); }

bool SameArea(const Screenshot& a, const Screenshot& b, Rect area) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Two shots in a row that agree over the area: no paint was under way.
Screenshot SettledShot(Rect area) {
    Screenshot before = WholeScreen(), now;
    WaitUntil(
        [&] {
            Settle(0.2);
            now = WholeScreen();
            const bool same = SameArea(before, now, area);
            before = now;
            return same;
        },
        10);
    return now;
}

// The differing pixels of two pictures of one size, each read from its own rectangle; empty when they agree.
std::string Differences(const char* what, const Screenshot& exe, Rect exeArea, const Screenshot& native,
                        Rect nativeArea) {
    std::ostringstream out;
    const int width = exeArea.right - exeArea.left, height = exeArea.bottom - exeArea.top;
    if (nativeArea.right - nativeArea.left != width || nativeArea.bottom - nativeArea.top != height) {
        out << what << ": the exe's is " << width << " x " << height << ", the native program's "
            << nativeArea.right - nativeArea.left << " x " << nativeArea.bottom - nativeArea.top;
        return out.str();
    }
    int count = 0;
    std::ostringstream first;
    first << std::hex;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour expected = exe.At(exeArea.left + x, exeArea.top + y);
            const Colour got = native.At(nativeArea.left + x, nativeArea.top + y);
            if (expected == got) continue;
            if (count++ < 6)
                first << std::dec << " (" << x << ", " << y << ")" << std::hex << " expected 0x" << expected
                      << " got 0x" << got << ";";
        }
    }
    if (count == 0) return "";
    out << what << ": " << count << " of " << width * height << " pixels differ, the first ones at" << first.str()
        << " (exe expected, native got)";
    return out.str();
}

// The pop-up over the black well from the client corner: its right edge ends the last run of colour along a row
// just below its top, its bottom edge the last along a column just inside its left.
Rect PopupOnScreen(const Screenshot& shot, Point corner) {
    Rect popup = {corner.x, corner.y, corner.x, corner.y};
    for (int x = 0; x < kGamePopupArea.right; ++x)
        if (shot.At(corner.x + x, corner.y + 4) != kBlack) popup.right = corner.x + x + 1;
    for (int y = 0; y < kGamePopupArea.bottom; ++y)
        if (shot.At(corner.x + 4, corner.y + y) != kBlack) popup.bottom = corner.y + y + 1;
    return popup;
}

// The pop-up's two outer rings, each edge as the colours along it with repeats run together: "808080" for a flat
// grey edge, "ffffff c0c0c0" for one that turns grey.
std::string FrameOf(const Screenshot& shot, Rect popup) {
    std::ostringstream out;
    out << std::hex;
    auto edge = [&](const char* name, Point from, Point step, int length) {
        out << name << ':';
        Colour last = 0xFFFFFFFFu;
        for (int i = 0; i < length; ++i) {
            const Colour colour = shot.At(from.x + i * step.x, from.y + i * step.y);
            if (colour != last) out << ' ' << colour;
            last = colour;
        }
        out << "; ";
    };
    for (int ring = 0; ring < 2; ++ring) {
        const int left = popup.left + ring, top = popup.top + ring;
        const int right = popup.right - 1 - ring, bottom = popup.bottom - 1 - ring;
        out << "ring " << ring << ": ";
        edge("top", {left, top}, {1, 0}, right - left);
        edge("left", {left, top}, {0, 1}, bottom - top);
        edge("bottom", {left + 1, bottom}, {1, 0}, right - left);
        edge("right", {right, top + 1}, {0, 1}, bottom - top);
    }
    return out.str();
}

class PicturesTest : public GravolaTest {
protected:
    // The dialog's settled client area; it closes with Enter afterwards.
    void TakeDialog(const std::string& title, Screenshot* shot, Rect* area) {
        ASSERT_TRUE(WaitForWindow(title)) << title << " did not open";
        std::optional<Rect> client = WindowRectByTitle(title);
        ASSERT_TRUE(client.has_value()) << "no window titled " << title;
        *area = *client;
        *shot = SettledShot(*area);
        FocusOn(title);
        TapKey("Return");
        ASSERT_TRUE(WaitForWindowGone(title)) << "Enter did not close " << title;
    }

    // Drives the running program through the Game menu, Hi-scores and About, then a game held down to the Name
    // dialog, which gravola.ini's negative best score makes sure of; ends the program.
    void TakePictures(Pictures* pictures) {
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        WaitForStatusLine();
        pictures->gamePopupArea = OnScreen(kGamePopupArea);
        pictures->menuBarArea = OnScreen(kMenuBarArea);
        const Rect popupCorner = OnScreen(kGamePopupCorner);
        const Screenshot closed = SettledShot(pictures->gamePopupArea);
        pictures->menuBar = closed;

        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        ASSERT_TRUE(WaitUntil([&] { return !SameArea(WholeScreen(), closed, popupCorner); }, 10))
            << "Alt+G opened no pop-up below the bar";
        pictures->gamePopup = SettledShot(pictures->gamePopupArea);
        TapKey("Escape");
        TapKey("Escape");
        ASSERT_TRUE(WaitUntil([&] { return SameArea(WholeScreen(), closed, popupCorner); }, 10))
            << "Escape did not close the pop-up";

        TapKey("F10");
        TapKey("Right");
        ASSERT_TRUE(WaitUntil([&] { return !SameArea(WholeScreen(), closed, pictures->menuBarArea); }, 10))
            << "F10 and Right selected nothing on the bar";
        pictures->pauseSelected = SettledShot(pictures->menuBarArea);
        TapKey("Escape");
        ASSERT_TRUE(WaitUntil([&] { return SameArea(WholeScreen(), closed, pictures->menuBarArea); }, 10))
            << "Escape did not leave the bar";

        ClickMenuBarItem(2);
        ASSERT_NO_FATAL_FAILURE(TakeDialog("Hi - scores", &pictures->hiScores, &pictures->hiScoresArea));
        ClickMenuBarItem(3);
        ASSERT_NO_FATAL_FAILURE(TakeDialog("About", &pictures->about, &pictures->aboutArea));

        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        ASSERT_TRUE(WaitUntil([&] { return !FilledCells(Shot(), origin).empty(); }, 10)) << "New showed no piece";
        PressKey("Down");
        const bool ended = WaitForWindow("Name:", 120);
        ReleaseKey("Down");
        ASSERT_TRUE(ended) << "the game did not end with the Name dialog";
        ASSERT_NO_FATAL_FAILURE(TakeDialog("Name:", &pictures->name, &pictures->nameArea));

        FocusOn(kMainTitle);
        TapWithModifier("Alt_L", "g");
        TapKey("x");
        ASSERT_TRUE(WaitForExit()) << "Exit did not end the program";
        ASSERT_TRUE(WaitForWindowGone(kMainTitle)) << "the main window stays after the program's exit";
        StopProgram(program);
    }
};

TEST_F(PicturesTest, UnderWindows98BothProgramsDrawTheSameMenusAndDialogs) {
    if (!UnderWine()) {
        GTEST_SKIP() << "it compares gravola.exe under Wine with the native program";
    }
    const char* native = std::getenv("GRAVOLA_NATIVE");
    ASSERT_TRUE(native && access(native, X_OK) == 0) << "GRAVOLA_NATIVE names no native program to compare with";
    const std::string ini = "-1 Bob\t";

    ASSERT_TRUE(UseWindows98Look()) << "regedit could not give the prefix the Windows 98 colours and menu face";
    Pictures exe;
    Start("win98", ini);
    ASSERT_NO_FATAL_FAILURE(TakePictures(&exe));

    Pictures own;
    program = StartNativeProgram(native, ini);
    ASSERT_GT(program.pid, 0) << "could not start " << native;
    ASSERT_NO_FATAL_FAILURE(TakePictures(&own));

    // The pop-up's size and frame, ring by ring, say at a glance what the pixels below differ in.
    const Point exeCorner = {exe.menuBarArea.left, exe.menuBarArea.bottom};
    const Point ownCorner = {own.menuBarArea.left, own.menuBarArea.bottom};
    const Rect exePopup = PopupOnScreen(exe.gamePopup, exeCorner);
    const Rect ownPopup = PopupOnScreen(own.gamePopup, ownCorner);
    EXPECT_GT(exePopup.bottom - exePopup.top, 20) << "no pop-up found in the exe's picture: " << exePopup;
    auto sizeOf = [](Rect popup) {
        return std::to_string(popup.right - popup.left) + " x " + std::to_string(popup.bottom - popup.top);
    };
    EXPECT_EQ(sizeOf(exePopup), sizeOf(ownPopup)) << "the pop-up's size: the exe's expected, the native program's got";
    EXPECT_EQ(FrameOf(exe.gamePopup, exePopup), FrameOf(own.gamePopup, ownPopup))
        << "the pop-up's frame: the exe's (" << exePopup << ") expected, the native program's (" << ownPopup << ") got";

    const std::string differences[] = {
        Differences("the menu bar", exe.menuBar, exe.menuBarArea, own.menuBar, own.menuBarArea),
        Differences("the open Game menu", exe.gamePopup, exe.gamePopupArea, own.gamePopup, own.gamePopupArea),
        Differences("the bar with Pause selected", exe.pauseSelected, exe.menuBarArea, own.pauseSelected,
                    own.menuBarArea),
        Differences("Hi - scores", exe.hiScores, exe.hiScoresArea, own.hiScores, own.hiScoresArea),
        Differences("About", exe.about, exe.aboutArea, own.about, own.aboutArea),
        Differences("Name:", exe.name, exe.nameArea, own.name, own.nameArea),
    };
    for (const std::string& difference : differences) EXPECT_EQ(difference, "");
    if (HasFailure()) {
        const char* folder = std::getenv("GRAVOLA_ARTIFACTS");
        const std::string stem = std::string(folder && *folder ? folder : ".") + "/pictures-";
        const std::pair<const char*, const Pictures*> both[] = {{"exe", &exe}, {"native", &own}};
        for (const auto& [who, pictures] : both) {
            SaveScreenshot(pictures->menuBar, stem + who + "-bar.ppm");
            SaveScreenshot(pictures->gamePopup, stem + who + "-popup.ppm");
            SaveScreenshot(pictures->pauseSelected, stem + who + "-pause.ppm");
            SaveScreenshot(pictures->hiScores, stem + who + "-hiscores.ppm");
            SaveScreenshot(pictures->about, stem + who + "-about.ppm");
            SaveScreenshot(pictures->name, stem + who + "-name.ppm");
        }
        ADD_FAILURE() << "whole screens saved as " << stem << "{exe,native}-{bar,popup,pause,hiscores,about,name}.ppm";
    }
}

}  // namespace
