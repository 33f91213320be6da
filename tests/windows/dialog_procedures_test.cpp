// The three dialogs built from their templates and driven through their own modal loops.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "dialog_procedures.h"
#include "effects.h"
#include "game.h"
#include "gravola_version.h"
#include "highscore.h"
#include "resource.h"
#include "window_fixture.h"

namespace {

// Gives each test the same start: a main window, a reset game, a zero best with an empty name in
// memory, and a scratch directory where the relative name gravola.ini is looked up. The tests then
// open a dialog inside RunDialogScript, whose steps act on it while its modal loop runs, and
// afterwards check the result, the captured texts and the file.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureMainWindow();
        ResetGame();
        // The record is a global that outlives a test. The Hi-scores test leaves 500 in it, and
        // with no file on disk that would turn down the score of 10 the overlong-name test
        // records.
        highScore = HighScoreRecord{0, {}};
        EnterScratchDirectory();
    }
};

// Blocks until the dialog ends and returns the value it ended with, so it has to run inside
// RunDialogScript, whose steps end it. A dialog that cannot be created gives -1 or 0, which the
// callers' comparison with IDOK catches. The parameter reaches the procedure as the lParam of
// WM_INITDIALOG.
INT_PTR RunModal(int templateId, DLGPROC procedure, LPARAM parameter = 0) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), mainWindow, procedure, parameter);
}

// The name may have at most 50 characters: the subtraction is unsigned, so 51 would ask for a huge
// count and throw. "Bob" gets 47 spaces.
std::string Padded(const std::string& name) { return name + std::string(50 - name.size(), ' '); }

// The rules' own effect; it returns nothing, and a dialog the steps leave open is reported as such.
INT_PTR OpenNameDialogAsTheGameDoes() {
    RunNameDialog();
    // A constant that gives this route the same signature as RunModal. Only through RunModal does
    // IDOK tell how the dialog ended.
    return IDOK;
}

// Belongs last in a script, because it ends the dialog and leaves later steps no window to act on.
const DialogStep kPressEnter = [](HWND dialog) { PressKey(dialog, VK_RETURN); };

// Far from every score below, so a Name dialog that read the game's score instead of its own would record it.
constexpr int kUnrelatedGameScore = 987654;

// The two ways to the Name dialog with a score: straight through DialogBoxParamA's lParam, the game's own score
// elsewhere; and the rules' effect, which hands the game's score over.
struct NameDialogOpener {
    const char* what;
    std::function<INT_PTR(int score)> open;
};
const NameDialogOpener kNameDialogOpeners[] = {
    {"given through lParam",
     [](int score) {
         game.score = kUnrelatedGameScore;
         return RunModal(IDD_NAME, NameDlgProc, score);
     }},
    {"opened as the game does",
     [](int score) {
         // The score must be in the global before the dialog opens, since RunNameDialog takes no
         // argument.
         game.score = score;
         return OpenNameDialogAsTheGameDoes();
     }},
};

TEST_F(DialogTest, NameDialogOpensOnAnonymousWithTheFocusOnOk) {
    std::string text;
    // 99 is neither of the expected ends, so a selection that was never filled in cannot pass for
    // 0 to 9.
    DWORD selectionStart = 99, selectionEnd = 99;
    bool focusOnOk = false;
    INT_PTR result = RunDialogScript("Name:", OpenNameDialogAsTheGameDoes,
                                     {[&](HWND dialog) {
                                          // The controls exist only while the dialog is open, so
                                          // everything is copied out in this step and checked
                                          // after the loop has ended.
                                          text = ControlText(dialog, IDC_NAME_EDIT);
                                          SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_GETSEL,
                                                              reinterpret_cast<WPARAM>(&selectionStart),
                                                              reinterpret_cast<LPARAM>(&selectionEnd));
                                          // GetFocus sees only the focus of the calling thread's
                                          // own message queue, so this comparison needs the step
                                          // to run on the dialog's thread.
                                          focusOnOk = GetFocus() == GetDlgItem(dialog, IDOK);
                                      },
                                      kPressEnter});
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Anonymous", text);
    EXPECT_EQ(0u, selectionStart);
    // The end is exclusive: the nine letters of "Anonymous" give 0 to 9.
    EXPECT_EQ(9u, selectionEnd) << "the whole text is selected";
    EXPECT_TRUE(focusOnOk);
}

// Runs every case through both openers. A file, where there is one, decides the best to beat: with
// "120 Bob" on disk and 0 in memory, 119 is turned down although it beats the 0.
TEST_F(DialogTest, NameDialogRecordsAScoreAtLeastTheBest) {
    struct NameCase {
        const char* what;
        bool fileBefore;
        const char* contentBefore;
        int inMemoryBest;  // what an earlier game of the run left in memory
        int score;
        const char* typedName;  // nullptr: Enter at once
        bool fileAfter;
        const char* contentAfter;
    };
    const NameCase cases[] = {
        {"no file: the first game records", false, "", 0, 0, nullptr, true, "0 Anonymous\t"},
        {"higher score replaces", true, "120 Bob\t", 0, 121, nullptr, true, "121 Anonymous\t"},
        {"a tie replaces the holder", true, "120 Bob\t", 0, 120, nullptr, true, "120 Anonymous\t"},
        {"lower score leaves the file untouched", true, "120 Bob\t", 0, 119, nullptr, true, "120 Bob\t"},
        {"a negative best is beaten by 0", true, "-5 Neg\t", 0, 0, nullptr, true, "0 Anonymous\t"},
        {"file gone: the record in memory still counts", false, "", 500, 100, nullptr, false, ""},
        {"a typed name is recorded", true, "120 Bob\t", 0, 130, "Zed Two", true, "130 Zed Two\t"},
    };
    for (const NameDialogOpener& opener : kNameDialogOpeners) {
        for (const NameCase& c : cases) {
            // Cases share one directory. Without this the "file gone" case would find the "-5 Neg"
            // or other leftover of an earlier run, and its 100 would be recorded instead of losing
            // to the 500 in memory.
            DeleteFileA("gravola.ini");
            if (c.fileBefore) WriteWholeFile("gravola.ini", c.contentBefore);
            // Set anew each time, because a run that records a score also changes the record in
            // memory.
            highScore = HighScoreRecord{c.inMemoryBest, {}};
            std::vector<DialogStep> steps;
            if (c.typedName) {
                const char* name = c.typedName;
                // Setting the text replaces the whole proposal, so no part of "Anonymous" may show
                // up in "130 Zed Two".
                steps.push_back([name](HWND dialog) { SetDlgItemTextA(dialog, IDC_NAME_EDIT, name); });
            }
            steps.push_back(kPressEnter);
            const int score = c.score;
            INT_PTR result = RunDialogScript(
                "Name:", [&] { return opener.open(score); }, steps);
            EXPECT_EQ(IDOK, result) << c.what << ", " << opener.what;

            std::string content;
            bool fileAfter = ReadWholeFile("gravola.ini", &content);
            EXPECT_EQ(c.fileAfter, fileAfter) << c.what << ", " << opener.what;
            if (c.fileAfter) {
                EXPECT_EQ(c.contentAfter, content) << c.what << ", " << opener.what;
            }
        }
    }
}

// An edit control's text limit holds back typing but not SetDlgItemTextA, so all 60 letters can
// reach the control, and the cut to 49 has to hold for text that was set as well as typed.
TEST_F(DialogTest, NameDialogTakesAtMost49CharactersOfAnOverlongName) {
    const std::string longName(60, 'n');
    RunDialogScript("Name:", [] { return RunModal(IDD_NAME, NameDlgProc, 10); },
                    {[&](HWND dialog) { SetDlgItemTextA(dialog, IDC_NAME_EDIT, longName.c_str()); }, kPressEnter});
    std::string content;
    ASSERT_TRUE(ReadWholeFile("gravola.ini", &content));
    EXPECT_EQ("10 " + std::string(49, 'n') + "\t", content);
    // The byte after the fifty name characters must stay the terminator.
    EXPECT_EQ('\0', highScore.holderName[50]);
}

TEST_F(DialogTest, HiScoresDialogShowsTheStoredRecordSigned) {
    struct HiScoresCase {
        const char* what;
        bool file;
        const char* content;
        std::string name, score;
    };
    const HiScoresCase cases[] = {
        {"stored record, name padded to 50", true, "120 Bob\t", Padded("Bob"), "120"},
        {"a negative best is shown signed", true, "-5 Neg\t", Padded("Neg"), "-5"},
        {"no file: the template's texts, whatever is in memory", false, "", "noname", "0"},
    };
    for (const HiScoresCase& c : cases) {
        DeleteFileA("gravola.ini");
        if (c.file) WriteWholeFile("gravola.ini", c.content);
        // Differs from every expected text, so a dialog that showed the memory instead of the file
        // or the template would give "Mem" or 500 and fail.
        highScore = HighScoreRecord{500, "Mem"};
        std::string name, score;
        INT_PTR result = RunDialogScript("Hi - scores", [] { return RunModal(IDD_HISCORES, HiScoresDlgProc); },
                                         {[&](HWND dialog) {
                                              name = ControlText(dialog, IDC_HS_NAME);
                                              score = ControlText(dialog, IDC_HS_SCORE);
                                          },
                                          kPressEnter});
        EXPECT_EQ(IDOK, result) << c.what;
        EXPECT_EQ(c.name, name) << c.what;
        EXPECT_EQ(c.score, score) << c.what;
    }
}

TEST_F(DialogTest, AboutDialogShowsAddressesIconAndCredits) {
    std::string email, web, credits;
    HICON icon = nullptr;
    RunDialogScript("About", [] { return RunModal(IDD_ABOUT, AboutDlgProc); },
                    {[&](HWND dialog) {
                         email = ControlText(dialog, IDC_ABOUT_EMAIL);
                         web = ControlText(dialog, IDC_ABOUT_WEB);
                         // The credits and the icon are looked up by content and style rather than
                         // by control id, so the walk covers all direct children.
                         for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                             char text[512] = {};
                             GetWindowTextA(child, text, sizeof text);
                             // 16 is the length of "Program version:", so the version and the
                             // lines after it do not affect the search.
                             if (std::strncmp(text, "Program version:", 16) == 0) credits = text;
                             HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
                             // Both conditions are needed. STM_GETICON means something only to
                             // static controls, and the same low style bits mean other things in
                             // other window classes. The type is a number within the mask, not a
                             // flag, hence the comparison after masking.
                             if (shown && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = shown;
                         }
                     },
                     kPressEnter});
    EXPECT_EQ("gravola@example.org", email);
    EXPECT_EQ("http://www.example.org/gravola", web);
    EXPECT_NE(nullptr, icon) << "the program icon is shown";
    // The version macro must expand to a string literal, as it is joined to its neighbours at
    // compile time.
    EXPECT_EQ("Program version: \t" GRAVOLA_VERSION_TEXT
              "\n"
              "Programmer: \t\tthe Gravola authors\n"
              "Program genre: \t\tpuzzle, falling blocks\n"
              "Date of made: \t\t25. 12. 1999\n"
              "Made by the Gravola authors in 1999, Exampleland",
              credits);
}

struct DialogKind {
    int templateId;
    DLGPROC procedure;
    const char* caption;
};
// Both the closing test and the template test loop over this table, so a dialog added here must
// satisfy the two of them.
const DialogKind kDialogs[] = {
    {IDD_NAME, NameDlgProc, "Name:"},
    {IDD_HISCORES, HiScoresDlgProc, "Hi - scores"},
    {IDD_ABOUT, AboutDlgProc, "About"},
};

// The attempts that must fail come first, then a visibility check, then the real click. One
// attempt is a WM_COMMAND for IDOK with notification code 1: only code 0, which a click sends, may
// end the dialog.
TEST_F(DialogTest, OnlyTheButtonEndsEachDialog) {
    highScore.bestScore = 0;
    for (const DialogKind& kind : kDialogs) {
        // Starts false, so if an earlier step ends the dialog and the check never runs, the test
        // still fails.
        bool openAfterCancels = false;
        DLGPROC procedure = kind.procedure;
        int templateId = kind.templateId;
        // The Name dialog is given a score below the best, so it records nothing; the others ignore it.
        INT_PTR result =
            RunDialogScript(kind.caption, [=] { return RunModal(templateId, procedure, -1); },
                            {[](HWND dialog) { PressKey(dialog, VK_ESCAPE); },
                             [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); },  // what Alt+F4 becomes
                             [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); },
                             [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0); },
                             [&](HWND dialog) { openAfterCancels = IsWindowVisible(dialog) != FALSE; },
                             [](HWND dialog) { SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); }});
        EXPECT_TRUE(openAfterCancels) << kind.caption << ": Escape, close and cancel leave it open";
        EXPECT_EQ(IDOK, result) << kind.caption << ": its button ends it";
    }
    std::string content;
    EXPECT_FALSE(ReadWholeFile("gravola.ini", &content)) << "a score below the best writes nothing";
}

TEST_F(DialogTest, TemplatesPutTheButtonFirstAndPlaceTheViewersAtTheClientOrigin) {
    POINT clientOrigin = {0, 0};
    ClientToScreen(mainWindow, &clientOrigin);
    for (const DialogKind& kind : kDialogs) {
        // Modeless, so the window can be examined without a script; it therefore has to be removed
        // with DestroyWindow, not EndDialog.
        HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(kind.templateId), mainWindow, kind.procedure, 0);
        ASSERT_NE(nullptr, dialog) << kind.caption;
        // With no starting control, GetNextDlgTabItem returns the first tab stop of the dialog.
        EXPECT_EQ(GetDlgItem(dialog, IDOK), GetNextDlgTabItem(dialog, nullptr, FALSE))
            << kind.caption << ": the button is the first tab stop";
        LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_EQ(0, style & WS_SYSMENU) << kind.caption << ": no close box";
        EXPECT_NE(0, GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) << kind.caption;
        // The Name dialog's position is not held to the main window's client origin.
        if (kind.templateId != IDD_NAME) {
            POINT dialogOrigin = {0, 0};  // template (0, 0) places the dialog's client area there
            ClientToScreen(dialog, &dialogOrigin);
            EXPECT_EQ(clientOrigin.x, dialogOrigin.x) << kind.caption;
            EXPECT_EQ(clientOrigin.y, dialogOrigin.y) << kind.caption;
        }
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTest, EditBoxesHaveTheirStyles) {
    struct EditCase {
        int templateId;
        int control;
        // Every bit of required must be set and no bit of forbidden.
        LONG required, forbidden;
        const char* what;
    };
    const EditCase cases[] = {
        {IDD_NAME, IDC_NAME_EDIT, WS_TABSTOP, ES_AUTOHSCROLL | ES_READONLY, "name: typing stops when full"},
        {IDD_HISCORES, IDC_HS_NAME, ES_READONLY, ES_AUTOHSCROLL, "holder: read-only"},
        {IDD_HISCORES, IDC_HS_SCORE, ES_READONLY | ES_NUMBER, ES_AUTOHSCROLL, "score: read-only digits"},
        {IDD_ABOUT, IDC_ABOUT_EMAIL, WS_TABSTOP, ES_READONLY, "e-mail: editable"},
        {IDD_ABOUT, IDC_ABOUT_WEB, WS_TABSTOP, ES_READONLY, "web: editable"},
    };
    for (const EditCase& c : cases) {
        // The styles examined come from the templates, so one procedure serves for all three.
        HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(c.templateId), mainWindow, AboutDlgProc, 0);
        ASSERT_NE(nullptr, dialog) << c.what;
        HWND edit = GetDlgItem(dialog, c.control);
        LONG style = GetWindowLongA(edit, GWL_STYLE);
        // Compared with the whole mask, because a nonzero test would accept ES_READONLY without
        // ES_NUMBER. A missing control reads as style 0 and fails here too.
        EXPECT_EQ(c.required, style & c.required) << c.what;
        // An edit control turns its border style into a sunken client edge.
        EXPECT_TRUE((style & WS_BORDER) || (GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) << c.what;
        EXPECT_EQ(0, style & c.forbidden) << c.what;
        DestroyWindow(dialog);
    }
}

}  // namespace
