// The program's windows on a desktop: who has the keyboard after a dialog, and what a window manager makes of them.
#include "gravola_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text.empty() ? "(none)" : text;
}

class DesktopTest : public GravolaTest {
protected:
    void TearDown() override {
        if (windowManager > 0) {
            kill(windowManager, SIGTERM);
            waitpid(windowManager, nullptr, 0);
        }
        GravolaTest::TearDown();
        if (!managerFolder.empty()) std::filesystem::remove_all(managerFolder);
    }

    // Starts openbox over the windows already shown and waits until it has framed the main window.
    void StartWindowManagerNow() {
        std::string pattern = std::filesystem::temp_directory_path() / "gravola-wm.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        managerFolder = pattern;
        windowManager = StartWindowManager(managerFolder);
        ASSERT_GT(windowManager, 0) << "openbox could not be started";
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::optional<unsigned long> main = FindWindowByTitle(kMainTitle);
                return WindowManagerRuns() && main && !WindowProperty(*main, "_NET_FRAME_EXTENTS").empty();
            },
            20))
            << "openbox did not frame the main window";
        // The frame moved the window: find the well again.
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // The game answers the keyboard: Alt+G and N start a game, whose first piece comes into the well.
    bool KeysReachTheGame() {
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        return WaitUntil([&] { return FilledCellCount(Shot(), origin) > 0; }, 10);
    }

    pid_t windowManager = -1;
    std::string managerFolder;
};

TEST_F(DesktopTest, WithoutAWindowManagerTheMainWindowHasTheKeyboardAgainWhenADialogCloses) {
    Start("win98");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    FocusOn(kMainTitle);
    for (const char* dialog : {"About", "Hi - scores"}) {
        ClickMenuBarItem(std::string(dialog) == "About" ? 3 : 2);
        ASSERT_TRUE(WaitForWindow(dialog)) << dialog << " did not open";
        // The dialog takes the keyboard as it opens: Enter reaches its button.
        TapKey("Return");
        ASSERT_TRUE(WaitForWindowGone(dialog)) << "Enter did not close " << dialog << ": it had no keyboard";
    }
    if (!UnderWine()) {
        // The dialog's window may be gone a moment before the program hands the keyboard back.
        const unsigned long main = *FindWindowByTitle(kMainTitle);
        WaitUntil([&] { return FocusedWindow() == main; }, 5);
        EXPECT_EQ(FocusedWindow(), main) << "the X keyboard focus is not the main window's";
    }
    EXPECT_TRUE(KeysReachTheGame()) << "after the dialogs closed, Alt+G and N did not start a game";
}

TEST_F(DesktopTest, UnderAWindowManagerEachDialogIsADialogOfTheMainWindowAndStaysAboveIt) {
    // The program starts first, as when a desktop's session brings both up at once.
    Start("win98", "120 Bob\t");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    ASSERT_NO_FATAL_FAILURE(StartWindowManagerNow());
    const unsigned long main = *FindWindowByTitle(kMainTitle);
    EXPECT_TRUE(WindowProperty(main, "WM_TRANSIENT_FOR").empty()) << "the main window belongs to no other window";
    const std::vector<std::string> mainActions = AtomNames(WindowProperty(main, "_NET_WM_ALLOWED_ACTIONS"));
    for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MOVE"})
        EXPECT_TRUE(Contains(mainActions, action))
            << "main window: " << action << " missing from " << Joined(mainActions);
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(Contains(mainActions, action)) << "main window: " << action << " offered: " << Joined(mainActions);

    ClickMenuBarItem(2);
    ASSERT_TRUE(WaitForWindow("Hi - scores"));
    const unsigned long dialog = *FindWindowByTitle("Hi - scores");
    EXPECT_EQ(WindowProperty(dialog, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{main});
    EXPECT_EQ(AtomNames(WindowProperty(dialog, "_NET_WM_WINDOW_TYPE")),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    // The window manager may offer to minimise the dialog; then the main window goes with it and comes back
    // with it, so that no window is left waiting for one the player cannot reach.
    auto iconic = [](unsigned long window) {
        const std::vector<unsigned long> state = WindowProperty(window, "WM_STATE");
        return !state.empty() && state[0] == 3;
    };
    AskWindowManager(dialog, "WM_CHANGE_STATE", 3);
    EXPECT_TRUE(WaitUntil([&] { return iconic(dialog) && iconic(main); }, 10))
        << "the dialog was minimised without its main window";
    AskWindowManager(main, "_NET_ACTIVE_WINDOW", 2);
    EXPECT_TRUE(WaitUntil([&] { return !iconic(dialog) && !iconic(main); }, 10))
        << "activating the main window did not bring back its dialog";

    // Stacked above its owner, and kept there when the owner is clicked.
    auto dialogAboveMain = [&] {
        const std::vector<unsigned long> stacking = RootProperty("_NET_CLIENT_LIST_STACKING");
        const auto mainAt = std::find(stacking.begin(), stacking.end(), main);
        const auto dialogAt = std::find(stacking.begin(), stacking.end(), dialog);
        return mainAt != stacking.end() && dialogAt != stacking.end() && dialogAt > mainAt;
    };
    EXPECT_TRUE(WaitUntil(dialogAboveMain, 10)) << "the dialog opened below the main window";
    ClickAt({origin.x + 75, origin.y + 250});
    Settle(0.5);
    EXPECT_TRUE(dialogAboveMain()) << "a click on the main window put it over its dialog";

    ClickControl("Hi - scores", kOkButton);
    ASSERT_TRUE(WaitForWindowGone("Hi - scores")) << "a click on its button did not close the dialog";
    EXPECT_TRUE(WaitUntil([&] { return RootProperty("_NET_ACTIVE_WINDOW") == std::vector<unsigned long>{main}; }, 10))
        << "the main window is not active again after its dialog closed";
    EXPECT_TRUE(KeysReachTheGame()) << "after the dialog closed, Alt+G and N did not start a game";
}

}  // namespace
