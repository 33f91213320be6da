// The Hi-scores and About dialogs: what they show, where they open, and that only their button closes them.
#include "gravola_fixture.h"

namespace {

// The template's place (0, 0) is the dialog's own client corner, put on the main window's client origin; the
// layout's corner says the same, so both the place and the size are held to what Wine shows.
class DialogsTest : public GravolaTest {
protected:
    void ExpectOpensAtClientOrigin(const std::string& title) {
        std::optional<Rect> dialog = WindowRectByTitle(title);
        std::optional<Rect> client = MainClientOnScreen();
        ASSERT_TRUE(dialog && client);
        EXPECT_EQ(dialog->left, client->left) << title;
        EXPECT_EQ(dialog->top, client->top) << title;
        ExpectDialogLayout(title);
    }
};

TEST_F(DialogsTest, HiScoresShowsTheStoredRecordAndClosesOnlyThroughItsButton) {
    Start("win98", "-5 Bob\t");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());

    ClickMenuBarItem(2);
    ASSERT_TRUE(WaitForWindow("Hi - scores"));
    ExpectOpensAtClientOrigin("Hi - scores");
    if (UnderWine()) {  // a control's text is read through the inspector, which only Wine's programs answer
        EXPECT_EQ(Inspect({"text", "Hi - scores", "100"}), "[Bob" + std::string(47, ' ') + "]")
            << "the name is shown padded with spaces to 50 characters";
        EXPECT_EQ(Inspect({"text", "Hi - scores", "101"}), "[-5]") << "a negative best score is shown with its sign";
    }

    FocusOn("Hi - scores");
    TapKey("Escape");
    TapWithModifier("Alt_L", "F4");
    Settle(1.0);
    EXPECT_TRUE(FindWindowByTitle("Hi - scores").has_value()) << "Escape or Alt+F4 closed the dialog";

    ClickControl("Hi - scores", kOkButton);
    EXPECT_TRUE(WaitForWindowGone("Hi - scores")) << "a click on the button did not close the dialog";

    ClickMenuBarItem(3);
    ASSERT_TRUE(WaitForWindow("About")) << "the menu bar's About did not open the About box";
    ExpectOpensAtClientOrigin("About");
    ExpectEscapeLeavesOpenAndEnterCloses("About");
    EXPECT_EQ(ReadWorkFile(program, "gravola.ini"), "-5 Bob\t") << "viewing the record changed the file";
}

}  // namespace
