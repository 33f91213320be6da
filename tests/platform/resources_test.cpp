// The program's compiled resources: lookup in .res data, its menu, dialog templates and icon; icon handles, DrawIcon.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "gravola_version.h"
#include "resource.h"
#include "resources_internal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes on the heap, exactly as many as given, so that a read past the end is a sanitizer's error.
ResourceBytes View(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. A
// failed lookup therefore marks the test as failed, and the caller goes on with whatever the view
// holds.
ResourceBytes EmbeddedResource(LPCSTR type, int id) {
    ResourceBytes found{};
    EXPECT_TRUE(FindResourceBytes(type, MAKEINTRESOURCEA(id), &found)) << "resource " << id;
    return found;
}

// Made by windres from:  MAIN MENU { MENUITEM "&Go", 7  MENUITEM SEPARATOR  MENUITEM "\xe9t\xe9", 8, CHECKED }
// clang-format off
const Bytes kStringNamedMenuRes = {
    // The opening record: no data, type and name the ordinal 0.
    0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 34 bytes of RT_MENU named "MAIN".
    0x22, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0xff, 0xff, 0x04, 0x00, 0x4d, 0x00, 0x41, 0x00,
    0x49, 0x00, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x10, 0x09, 0x04,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x26, 0x00, 0x47, 0x00, 0x6f, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x00, 0x08, 0x00, 0xe9, 0x00, 0x74, 0x00, 0xe9, 0x00,
    0x00, 0x00, 0x00, 0x00};
// clang-format on
constexpr std::size_t kMenuDataSizeAt = 32, kMenuHeaderSizeAt = 36, kMenuDataAt = 72, kMenuDataSize = 34;

// Writes a whole menu as one line, so a single string comparison covers texts, ids, flags and
// nesting. A popup's items come inside its own brackets through the recursive call, as in [&Game
// id=0 flags=0x10 [&New id=101 flags=0x0]].
std::string DescribeMenu(const std::vector<MenuTemplateItem>& items) {
    std::ostringstream text;
    for (const MenuTemplateItem& item : items) {
        // The return to decimal matters for the next item in the loop: without it the id 101 would
        // come out as 65.
        text << "[" << item.text << " id=" << item.id << " flags=0x" << std::hex << item.flags << std::dec;
        if (!item.popup.empty()) text << " " << DescribeMenu(item.popup);
        text << "]";
    }
    return text.str();
}

// Puts each compared field of a control into one string, so a mismatch shows the whole control and
// not just one number. Both styles print in hex. The ordinal is -1 where the control's text is a
// string, and otherwise the number of the resource that stands in for the text.
std::string DescribeControl(const DialogTemplateItem& item) {
    std::ostringstream text;
    text << item.className << " id=" << item.id << " \"" << item.text << "\" ordinal=" << item.textOrdinal << " at "
         << item.x << "," << item.y << " " << item.cx << "x" << item.cy << " style=0x" << std::hex << item.style
         << " ex=0x" << item.exStyle;
    return text.str();
}

// The string comparison covers the whole tree. The checks after it tie the hex digits to their
// Windows names: 0x10 is MF_POPUP, 0x1 is MF_GRAYED and 0x4000 is MF_HELP.
TEST(EmbeddedResources, MainMenuIsTheGamePopupThenPauseHiScoresAndAbout) {
    std::vector<MenuTemplateItem> menu;
    ASSERT_TRUE(ParseMenuTemplate(EmbeddedResource(RT_MENU, IDR_MAINMENU), &menu));
    EXPECT_EQ(
        "[&Game id=0 flags=0x10 [&New id=101 flags=0x0][E&xit id=102 flags=0x0]]"
        "[&Pause id=104 flags=0x1][Hi-scores id=105 flags=0x0][About id=103 flags=0x4000]",
        DescribeMenu(menu));
    // This has to stop the test on a wrong count, since the lines below index the items up to 3.
    ASSERT_EQ(4u, menu.size());
    EXPECT_EQ(UINT(MF_POPUP), menu[0].flags);
    EXPECT_EQ(UINT(MF_GRAYED), menu[1].flags);
    EXPECT_EQ(UINT(MF_HELP), menu[3].flags);
}

// DS_SETFONT is the bit that says the template carries a point size and a typeface, which the test
// below reads for every dialog.
constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT;
constexpr DWORD kLeftText = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;  // what LTEXT stands for
constexpr DWORD kIcon = WS_CHILD | WS_VISIBLE | SS_ICON;

// What differs between the program's dialogs; what they share, such as the font and the extended
// style, is checked directly in the loop. A row of controls gives style, extended style, x, y,
// width, height, id, class, text and text ordinal, and the rows stand in the template's own order.
struct ExpectedDialog {
    int id;
    DWORD style;
    short cx, cy;
    const char* caption;
    std::vector<DialogTemplateItem> controls;
};

const char* const kAboutText =
    "The Gravola authors made this simple game of falling blocks in 1999. Greetings to everybody who knows us! "
    "A happy new year 2000 to you all, and may there be no war.";
// The version macro is joined with its neighbours as adjacent string literals, so it must itself
// be a literal. The dialog's text has to be built with the same version for the comparison to
// hold.
const char* const kVersionText = "Program version: \t" GRAVOLA_VERSION_TEXT
                                 "\nProgrammer: \t\tthe Gravola authors\nProgram genre: \t\tpuzzle, falling blocks\n"
                                 "Date of made: \t\t25. 12. 1999\nMade by the Gravola authors in 1999, Exampleland";

// Parses each embedded dialog and compares it with the table field by field. The controls go
// through DescribeControl on both sides, so the expected rows are subject to the same formatting
// as the parsed ones.
TEST(EmbeddedResources, EachDialogTemplateHasItsStylesFontCaptionAndControls) {
    // clang-format off
    const ExpectedDialog dialogs[] = {
        {IDD_NAME, kDialogStyle | DS_CENTER, 223, 15, "Name:",
         {{kButton, 0, 178, 2, 42, 12, IDOK, "Button", "OK", -1},
          {kEdit, 0, 4, 2, 170, 11, IDC_NAME_EDIT, "Edit", "Anonymous", -1}}},
        {IDD_HISCORES, kDialogStyle, 217, 41, "Hi - scores",
         {{kButton, 0, 2, 26, 214, 14, IDOK, "Button", "I hope, I will be there sometimes.", -1},
          {kEdit | ES_READONLY, 0, 2, 10, 124, 12, IDC_HS_NAME, "Edit", "noname", -1},
          {kEdit | ES_READONLY | ES_NUMBER, 0, 128, 10, 86, 12, IDC_HS_SCORE, "Edit", "0", -1},
          {kLeftText, 0, 2, 0, 94, 9, -1, "Static", "name", -1},
          {kLeftText, 0, 128, 0, 66, 9, -1, "Static", "score", -1}}},
        {IDD_ABOUT, kDialogStyle, 240, 120, "About",
         {{kButton, 0, 204, 94, 36, 26, IDOK, "Button", "Ok", -1},
          {kLeftText, 0, 2, 2, 236, 26, -1, "Static", kAboutText, -1},
          {kLeftText, 0, 4, 30, 56, 8, -1, "Static", "e-mail:", -1},
          {kEdit, 0, 4, 39, 122, 11, IDC_ABOUT_EMAIL, "Edit", "gravola@example.org", -1},
          {kLeftText, 0, 4, 52, 48, 10, -1, "Static", "WWW:", -1},
          {kEdit, 0, 4, 60, 122, 12, IDC_ABOUT_WEB, "Edit", "http://www.example.org/gravola", -1},
          // The resource compiler drops an ICON's width and height: the static takes the icon's size.
          {kIcon, 0, 216, 72, 0, 0, -1, "Static", "", IDI_APP},
          {kLeftText, 0, 4, 74, 194, 42, -1, "Static", kVersionText, -1}}},
    };
    // clang-format on
    for (const ExpectedDialog& expected : dialogs) {
        // The three dialogs share one loop body, so the trace is what tells which of them a
        // failure belongs to.
        SCOPED_TRACE("dialog " + std::to_string(expected.id));
        DialogTemplate dialog;
        ASSERT_TRUE(ParseDialogTemplate(EmbeddedResource(RT_DIALOG, expected.id), &dialog));
        EXPECT_EQ(expected.style, dialog.style);
        EXPECT_EQ(DWORD(WS_EX_DLGMODALFRAME), dialog.exStyle);
        EXPECT_EQ(0, dialog.x);
        EXPECT_EQ(0, dialog.y);
        EXPECT_EQ(expected.cx, dialog.cx);
        EXPECT_EQ(expected.cy, dialog.cy);
        EXPECT_EQ(expected.caption, dialog.caption);
        EXPECT_EQ("", dialog.menu);
        EXPECT_EQ("", dialog.className);
        EXPECT_EQ(8, dialog.pointSize);
        EXPECT_EQ("MS Sans Serif", dialog.faceName);
        EXPECT_EQ(0, dialog.weight) << "the script gives none";
        EXPECT_FALSE(dialog.italic);
        EXPECT_EQ(1, dialog.charset) << "DEFAULT_CHARSET";
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(expected.controls.size(), dialog.items.size());
        for (std::size_t index = 0; index < dialog.items.size(); ++index)
            EXPECT_EQ(DescribeControl(expected.controls[index]), DescribeControl(dialog.items[index]))
                << "control " << index;
    }
}

// The generator's pixel map as 0xAARRGGBB, see-through pixels as 0.
std::vector<std::uint32_t> IconMapPixels() {
    // A map that cannot be opened gives no lines and so an empty result. The tests that use it
    // first assert 32 x 32 pixels, which catches that case.
    std::ifstream file(ICON_MAP_PATH);
    std::map<char, std::uint32_t> colours;
    std::vector<std::uint32_t> pixels;
    bool inPixels = false;
    for (std::string line; std::getline(file, line);) {
        // The skip also holds inside the pixel rows, so a row cannot begin with '#' as a colour
        // character.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (!inPixels && word == "colour") {
            char character;
            // Red is read as a word because the word "transparent" may stand in its place. Green
            // and blue then find nothing to read and stay 0.
            std::string red;
            int green = 0, blue = 0;
            words >> character >> red >> green >> blue;
            // For example, 232 192 0 becomes 0xFF000000 | 0xE80000 | 0xC000 = 0xFFE8C000. The full
            // alpha keeps opaque black, 0xFF000000, apart from the 0 that marks a see-through
            // pixel.
            colours[character] = red == "transparent" ? 0
                                                      : 0xFF000000u | std::uint32_t(std::stoul(red)) << 16 |
                                                            std::uint32_t(green) << 8 | std::uint32_t(blue);
        } else if (!inPixels && word == "pixels") {
            inPixels = true;
        } else if (inPixels) {
            // at() throws for a character that no colour line has defined, which fails the test.
            // The [] operator would quietly add it as 0, a see-through pixel. The colour lines
            // must therefore come before the rows.
            for (char character : line) pixels.push_back(colours.at(character));
        }
    }
    return pixels;
}

// Compares the icon that LoadIconImage picks from the resources with the map it is generated from.
// The three fixed pixels at the end do not depend on the map, so they would still notice if both
// sides changed together.
TEST(EmbeddedResources, ProgramIconIsTheGeneratorsPixelMap) {
    std::vector<std::uint32_t> expected = IconMapPixels();
    // Besides catching a missing or incomplete map, this keeps the indexing below within the
    // vector.
    ASSERT_EQ(32u * 32u, expected.size()) << ICON_MAP_PATH;
    IconImage icon;
    ASSERT_TRUE(LoadIconImage(MAKEINTRESOURCEA(IDI_APP), 32, &icon));
    ASSERT_EQ(32, icon.width);
    ASSERT_EQ(32, icon.height);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(expected[y * 32 + x], icon.pixels[y * 32 + x]) << "pixel " << x << "," << y;
    EXPECT_EQ(0u, icon.pixels[0]) << "the top-left corner is see-through";
    EXPECT_EQ(0xFF000000u, icon.pixels[1 * 32 + 9]) << "the falling piece's black outline";
    EXPECT_EQ(0xFFE8C000u, icon.pixels[20 * 32 + 25]) << "a yellow cell of the stack";
}

// The error tells the two misses apart: the type exists but has no such name, or the type itself
// is absent. A menu with the id 99 is the first kind and a bitmap is the second.
TEST(ResourceLookup, AbsentTypeOrNameFailsWithTheWin32Error) {
    struct Case {
        const char* what;
        LPCSTR type;
        LPCSTR name;
        DWORD error;
    };
    const Case cases[] = {
        {"a menu id the program lacks", RT_MENU, MAKEINTRESOURCEA(99), ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a dialog named by a string", RT_DIALOG, "ABOUT", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a bitmap, a type the program has none of", MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(1),
         ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& item : cases) {
        // Cleared for each row, so an error left by the row before cannot satisfy the check.
        SetLastError(0);
        ResourceBytes found{};
        EXPECT_FALSE(FindResourceBytes(item.type, item.name, &found)) << item.what;
        EXPECT_EQ(item.error, GetLastError()) << item.what;
    }
    ResourceBytes byOrdinal{}, byHashForm{};
    ASSERT_TRUE(FindResourceBytes(RT_MENU, MAKEINTRESOURCEA(IDR_MAINMENU), &byOrdinal));
    ASSERT_TRUE(FindResourceBytes(RT_MENU, "#1", &byHashForm)) << "\"#1\" names the ordinal 1";
    // Equal pointers show that both spellings reach the very same record and not just one with the
    // same content.
    EXPECT_EQ(byOrdinal.data, byHashForm.data);
}

TEST(ResourceLookup, StringNamesMatchWithoutRegardToCase) {
    struct Case {
        LPCSTR name;
        bool found;
    };
    // MAI and MAINS would be found by a lookup that compares only a common prefix. The ordinal
    // shows that a record named by a string does not answer to a number.
    const Case cases[] = {{"MAIN", true}, {"main", true},   {"Main", true},
                          {"MAI", false}, {"MAINS", false}, {MAKEINTRESOURCEA(1), false}};
    for (const Case& item : cases) {
        ResourceBytes found{};
        // An ordinal is a small number carried in a pointer, not the address of any text, so it
        // must be recognised before a string is built from it.
        std::string name = IS_INTRESOURCE(item.name) ? "ordinal 1" : item.name;
        EXPECT_EQ(item.found, FindResourceBytes(RT_MENU, item.name, &found, View(kStringNamedMenuRes))) << name;
        if (item.found) {
            // The data begins after the opening record of 32 bytes and this record's header of
            // 0x28 = 40 bytes, hence offset 72. The lookup returns a view into the given bytes,
            // not a copy.
            EXPECT_EQ(kStringNamedMenuRes.data() + kMenuDataAt, found.data) << name;
            EXPECT_EQ(kMenuDataSize, found.size) << name;
        }
    }
}

// Tries first every shorter length of the sample, then single wrong bytes in its headers.
TEST(ResourceLookup, RecordThatDoesNotFitInTheFileIsNeverFound) {
    // Every cut through the header or the data loses the record; only its trailing padding may be missing.
    for (std::size_t length = 0; length < kStringNamedMenuRes.size(); ++length) {
        Bytes cut(kStringNamedMenuRes.begin(), kStringNamedMenuRes.begin() + static_cast<long>(length));
        ResourceBytes found{};
        // The data ends at 72 + 34 = 106 and the sample is 108 bytes long, so only the cuts to 106
        // and 107 bytes, which lose nothing but padding, still find the menu.
        bool whole = length >= kMenuDataAt + kMenuDataSize;
        EXPECT_EQ(whole, FindResourceBytes(RT_MENU, "MAIN", &found, View(cut))) << "cut to " << length << " bytes";
    }
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each row replaces the lowest byte of a little-endian field whose other bytes are 0, so the
    // value written is the whole size. 0x80 claims 128 bytes of data where 36 remain. 0x1C claims
    // a header of 28 bytes, but the sizes, the type, the padded name and the fixed fields need 40.
    // The last row spoils the mark by which the opening record is known.
    const Case lies[] = {
        {"a data size past the end", kMenuDataSizeAt, 0x80},
        {"a header size past the end", kMenuHeaderSizeAt, 0xF0},
        {"a header shorter than its fixed fields", kMenuHeaderSizeAt, 0x0C},
        {"a header too short for its names and fields", kMenuHeaderSizeAt, 0x1C},
        {"a header size that is not a multiple of four", kMenuHeaderSizeAt, 0x2A},
        {"no opening record (a 16-bit .res)", 8, 0x01},
    };
    for (const Case& lie : lies) {
        // A fresh copy for each row keeps the wrong bytes from adding up, so a refusal is owed to
        // this one byte.
        Bytes bytes = kStringNamedMenuRes;
        bytes[lie.at] = lie.value;
        ResourceBytes found{};
        EXPECT_FALSE(FindResourceBytes(RT_MENU, "MAIN", &found, View(bytes))) << lie.what;
    }
}

// Covers what a plain menu template encodes indirectly, and how its UTF-16 text becomes single
// bytes.
TEST(MenuTemplates, SeparatorsCheckMarksAndWindows1252Text) {
    ResourceBytes data{};
    ASSERT_TRUE(FindResourceBytes(RT_MENU, "MAIN", &data, View(kStringNamedMenuRes)));
    std::vector<MenuTemplateItem> menu;
    ASSERT_TRUE(ParseMenuTemplate(data, &menu));
    // An item whose flags, id and text are all zero reads as a separator, 0x800. The last item is
    // stored with flags 0x88: 0x80 only marks the end of the list and is dropped, which leaves
    // 0x8, the check mark.
    EXPECT_EQ("[&Go id=7 flags=0x0][ id=0 flags=0x800][\xe9t\xe9 id=8 flags=0x8]", DescribeMenu(menu));

    // One item whose text is U+20AC, U+0100, U+1F600 (a surrogate pair) and 'x'.
    const Bytes unicode = {0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x01, 0x00, 0xAC, 0x20,
                           0x00, 0x01, 0x3D, 0xD8, 0x00, 0xDE, 0x78, 0x00, 0x00, 0x00};
    ASSERT_TRUE(ParseMenuTemplate(View(unicode), &menu));
    // The vector still held the three items of the first parse, so a size of one also shows that
    // parsing replaces the old content.
    ASSERT_EQ(1u, menu.size());
    EXPECT_EQ("\x80??x", menu[0].text) << "the euro sign is 0x80; others become '?', one for a pair";
}

// The extended template keeps type and state in separate fields and marks a popup with 0x01 and
// the last item with 0x80. The parser has to bring all that to the flags a plain menu uses.
TEST(MenuTemplates, MenuExItemsReadAsTheirMenuFlags) {
    // windres, from: 1 MENUEX { POPUP "&File" { MENUITEM "&Open", 11, MFT_STRING, MFS_GRAYED }
    //                           MENUITEM "Help", 12, MFT_RIGHTJUSTIFY, MFS_CHECKED }
    const Bytes menuEx = {0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x26, 0x00, 0x46, 0x00, 0x69, 0x00,
                          0x6c, 0x00, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x80, 0x00, 0x26, 0x00,
                          0x4f, 0x00, 0x70, 0x00, 0x65, 0x00, 0x6e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
                          0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x80, 0x00, 0x48, 0x00,
                          0x65, 0x00, 0x6c, 0x00, 0x70, 0x00, 0x00, 0x00};
    std::vector<MenuTemplateItem> menu;
    ASSERT_TRUE(ParseMenuTemplate(View(menuEx), &menu));
    // &File gets 0x10 for its popup mark. &Open has type 0 and state 3, giving 0x3. Help joins
    // type 0x4000 with state 0x8 to 0x4008. The end marks do not show up in the flags.
    EXPECT_EQ("[&File id=0 flags=0x10 [&Open id=11 flags=0x3]][Help id=12 flags=0x4008]", DescribeMenu(menu));
}

// Cuts the real menu at every length from 0 to one byte short of the whole. Each cut is copied to
// its own buffer, so the parser cannot reach the bytes that were taken away.
TEST(MenuTemplates, EveryTruncationOfTheMainMenuIsRefused) {
    ResourceBytes whole = EmbeddedResource(RT_MENU, IDR_MAINMENU);
    for (std::size_t length = 0; length < whole.size; ++length) {
        Bytes cut(whole.data, whole.data + length);
        std::vector<MenuTemplateItem> menu;
        EXPECT_FALSE(ParseMenuTemplate(View(cut), &menu)) << "cut to " << length << " of " << whole.size << " bytes";
        // A cut can fall after some items have been read in full. Refusal must not leave those
        // behind, or a caller would see part of a menu.
        EXPECT_TRUE(menu.empty());
    }
}

// The older template form lays out its header and controls differently from the extended one, yet
// has to fill the same structures. The style, position and id checks would notice fields taken in
// the wrong order or width.
TEST(DialogTemplates, PlainDialogTemplateReadsLikeADialogEx) {
    // windres, from: 2 DIALOG 1, 2, 60, 30  STYLE WS_POPUP | DS_SETFONT  CAPTION "Hi"  FONT 8, "MS Sans Serif"
    //                { PUSHBUTTON "OK", IDOK, 3, 4, 20, 10  ICON 1, 5, 30, 6, 0, 0 }
    const Bytes plain = {0x40, 0x00, 0xc0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x3c,
                         0x00, 0x1e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69, 0x00, 0x00, 0x00, 0x08, 0x00,
                         0x4d, 0x00, 0x53, 0x00, 0x20, 0x00, 0x53, 0x00, 0x61, 0x00, 0x6e, 0x00, 0x73, 0x00, 0x20,
                         0x00, 0x53, 0x00, 0x65, 0x00, 0x72, 0x00, 0x69, 0x00, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x04, 0x00, 0x14, 0x00, 0x0a,
                         0x00, 0x01, 0x00, 0xff, 0xff, 0x80, 0x00, 0x4f, 0x00, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x03, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x1e, 0x00, 0x06, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x05, 0x00, 0xff, 0xff, 0x82, 0x00, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00};
    DialogTemplate dialog;
    ASSERT_TRUE(ParseDialogTemplate(View(plain), &dialog));
    // The script does not name WS_CAPTION; its CAPTION statement adds the bit. The first four
    // bytes, 40 00 c0 80, read as 0x80C00040, which is the three styles together.
    EXPECT_EQ(DWORD(WS_POPUP | WS_CAPTION | DS_SETFONT), dialog.style);
    EXPECT_EQ(1, dialog.x);
    EXPECT_EQ(2, dialog.y);
    EXPECT_EQ(60, dialog.cx);
    EXPECT_EQ(30, dialog.cy);
    EXPECT_EQ("Hi", dialog.caption);
    EXPECT_EQ(8, dialog.pointSize);
    EXPECT_EQ("MS Sans Serif", dialog.faceName);
    ASSERT_EQ(2u, dialog.items.size());
    // The classes are stored as numbers, 0x80 and 0x82, and come out as the names Button and
    // Static. The icon's text is the mark 0xFFFF followed by 1, so its text is empty and its
    // ordinal is 1.
    EXPECT_EQ("Button id=1 \"OK\" ordinal=-1 at 3,4 20x10 style=0x50010000 ex=0x0", DescribeControl(dialog.items[0]));
    EXPECT_EQ("Static id=5 \"\" ordinal=1 at 30,6 0x0 style=0x50000003 ex=0x0", DescribeControl(dialog.items[1]));
}

// The header promises a number of controls, so a cut that falls neatly between two controls must
// be refused as well.
TEST(DialogTemplates, EveryTruncationOfTheProgramsDialogsIsRefused) {
    for (int id : {IDD_NAME, IDD_HISCORES, IDD_ABOUT}) {
        ResourceBytes whole = EmbeddedResource(RT_DIALOG, id);
        for (std::size_t length = 0; length < whole.size; ++length) {
            Bytes cut(whole.data, whole.data + length);
            DialogTemplate dialog;
            EXPECT_FALSE(ParseDialogTemplate(View(cut), &dialog))
                << "dialog " << id << " cut to " << length << " of " << whole.size << " bytes";
            // As with menus, the controls read before the cut was noticed must not remain.
            EXPECT_TRUE(dialog.items.empty());
        }
    }
}

// An RT_ICON image: a BITMAPINFOHEADER (its height doubled for the mask), then palette, colour rows and
// mask rows as given, rows bottom-up and padded to four bytes.
Bytes IconData(int width, int height, int bitCount, int coloursUsed, const Bytes& rest, std::uint32_t compression = 0) {
    // Gives the four bytes of a header field, lowest first: 40 becomes 28 00 00 00 in hex.
    auto dword = [](std::uint32_t value) {
        return Bytes{std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                     std::uint8_t(value >> 24)};
    };
    Bytes bytes;
    // The parts add up to the 40 bytes that the first field states: nine fields of four bytes,
    // plus the one part that holds the plane count 1 and the bit depth, two bytes each.
    for (const Bytes& part : {dword(40), dword(std::uint32_t(width)), dword(std::uint32_t(height * 2)),
                              Bytes{1, 0, std::uint8_t(bitCount), 0}, dword(compression), dword(0), dword(0), dword(0),
                              dword(std::uint32_t(coloursUsed)), dword(0)})
        bytes.insert(bytes.end(), part.begin(), part.end());
    // The rest is appended as it stands, without checking it against the header, which lets the
    // tests build images that are too short or contradict themselves.
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Two rows of mask, bottom row first: the top-right pixel see-through.
const Bytes kMaskTopRight = {0x00, 0, 0, 0, 0x40, 0, 0, 0};

// Decodes one 2 x 2 image for each layout. The four pixels differ enough in most rows to show a
// wrong row order, a wrong bit order or swapped colour bytes.
TEST(IconDecoding, EachDepthGivesTopDownPixelsWithTheMasksTransparency) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::uint32_t> pixels;  // 2 x 2, top row first
    };
    // In the first row a colour count of 0 means the full palette, two entries at 1 bit. The top
    // row is stored last: 0x40 gives the indexes 0 and 1, blue and white, and its mask 0x40 clears
    // the second pixel, so the result starts 0xFF0000FF, 0. At 4 bits the high half of a byte is
    // the left pixel, so 0x10 gives green, then red. At 32 bits, a single alpha other than 0 is
    // enough to set the mask aside.
    const Case cases[] = {
        {"1 bit, two palette entries",
         IconData(2, 2, 1, 0, {0xFF, 0x00, 0x00, 0, 0xFF, 0xFF, 0xFF, 0,  // blue, white
                               0x80, 0,    0,    0, 0x40, 0,    0,    0,  // bottom: white blue; top: blue white
                               0x00, 0,    0,    0, 0x40, 0,    0,    0}),
         {0xFF0000FF, 0x00000000, 0xFFFFFFFF, 0xFF0000FF}},
        {"4 bits, a palette shortened by the header",
         IconData(2, 2, 4, 2, {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0,  // red, green
                               0x01, 0,    0,    0, 0x10, 0,    0,    0,  // bottom: red green; top: green red
                               0x00, 0,    0,    0, 0x00, 0,    0,    0}),
         {0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00}},
        {"4 bits, an index past the palette is black",
         IconData(2, 2, 4, 2, {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0x55, 0, 0, 0,
                               0x55, 0,    0,    0, 0x00, 0,    0,    0, 0x00, 0, 0, 0}),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
        {"8 bits",
         IconData(2, 2, 8, 3, {0x10, 0x20, 0x30, 0,    0x40, 0x50, 0x60, 0,    0x70, 0x80,
                               0x90, 0,    0x00, 0x01, 0,    0,    0x02, 0x00, 0,    0,  // bottom: 0 1; top: 2 0
                               0x00, 0,    0,    0,    0x40, 0,    0,    0}),
         {0xFF908070, 0x00000000, 0xFF302010, 0xFF605040}},
        {"24 bits, BGR with rows padded",
         IconData(2, 2, 24, 0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0,  // bottom
                                0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0, 0,  // top
                                0x00, 0,    0,    0,    0x40, 0,    0, 0}),
         {0xFF090807, 0x00000000, 0xFF030201, 0xFF060504}},
        {"32 bits with alpha: the alpha rules, the mask is ignored",
         IconData(2, 2, 32, 0, {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x00,  // bottom
                                0x07, 0x08, 0x09, 0x80, 0x0A, 0x0B, 0x0C, 0xFF,  // top
                                0xC0, 0,    0,    0,    0xC0, 0,    0,    0}),
         {0x80090807, 0xFF0C0B0A, 0xFF030201, 0x00060504}},
        {"32 bits with no alpha at all: the mask rules",
         IconData(2, 2, 32, 0, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0, 0x07, 0x08, 0x09, 0,
                                0x0A, 0x0B, 0x0C, 0, 0x00, 0,    0,    0, 0x40, 0,    0,    0}),
         {0xFF090807, 0x00000000, 0xFF030201, 0xFF060504}},
    };
    for (const Case& item : cases) {
        IconImage image;
        ASSERT_TRUE(DecodeIconImage(View(item.data), &image)) << item.what;
        EXPECT_EQ(2, image.width) << item.what;
        EXPECT_EQ(2, image.height) << item.what;
        // Comparing whole vectors also fixes the number of pixels at four.
        EXPECT_EQ(item.pixels, image.pixels) << item.what;
    }
}

// Each image is refused for the one reason its row names; the last check shows that the builder's
// complete image is accepted.
TEST(IconDecoding, RefusesPngUnsupportedAndShortImages) {
    // Two colour rows of 6 bytes padded to 8 make 16, and two mask rows of 4 make 8. With the
    // header the image has 64 bytes.
    const Bytes whole24 = IconData(2, 2, 24, 0, Bytes(16 + 8, 0));
    struct Case {
        const char* what;
        Bytes data;
    };
    // The unsupported images carry all the bytes their headers call for, so shortness cannot be
    // what refuses them. The 1-bit image likewise brings its 12 bytes of palette, but three
    // entries are more than the two that one bit can select. The header is cut to 39 of its 40
    // bytes, and the mask loses the 4 bytes of its last row.
    const Case cases[] = {
        {"a PNG image", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
        {"16 bits a pixel", IconData(2, 2, 16, 0, Bytes(8 + 8, 0))},
        {"run-length compressed", IconData(2, 2, 8, 1, Bytes(4 + 8 + 8, 0), 1)},
        {"the mask's last row missing", Bytes(whole24.begin(), whole24.end() - 4)},
        {"a header cut short", Bytes(whole24.begin(), whole24.begin() + 39)},
        {"a palette larger than the depth allows", IconData(2, 2, 1, 3, Bytes(12 + 8 + 8, 0))},
        {"no rows", IconData(2, 0, 24, 0, {})},
    };
    for (const Case& item : cases) {
        IconImage image;
        EXPECT_FALSE(DecodeIconImage(View(item.data), &image)) << item.what;
    }
    IconImage image;
    EXPECT_TRUE(DecodeIconImage(View(whole24), &image)) << "the whole 24-bit image, for contrast";
}

// The instance decides where an icon is looked for: this handle means the program's own resources,
// while a null instance means the system's icons and cursors.
HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

// The handle is shared: asking again, by number or as "#1", returns the same one. Its pixels must
// equal those that LoadIconImage reads straight from the resource.
TEST(IconHandles, LoadIconAGivesOneSharedHandlePerIconThatOutlivesDestroyIcon) {
    HICON icon = LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(icon, LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(IDI_APP)));
    EXPECT_EQ(icon, LoadIconA(ProgramInstance(), "#1"));
    const IconImage* image = IconImageOfHandle(icon);
    ASSERT_NE(nullptr, image);
    IconImage fromResource;
    ASSERT_TRUE(LoadIconImage(MAKEINTRESOURCEA(IDI_APP), 32, &fromResource));
    EXPECT_EQ(fromResource.pixels, image->pixels);

    // Measured under Wine: destroying a shared icon succeeds and leaves it usable.
    EXPECT_TRUE(DestroyIcon(icon));
    // The pointer is compared, so the handle must still lead to the same stored image and not to
    // one loaded anew.
    EXPECT_EQ(image, IconImageOfHandle(icon));
    EXPECT_EQ(icon, LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(IDI_APP)));
}

// System icons are shared in the same way but are separate from the program's. Two single pixels,
// a corner and the middle, stand for the picture.
TEST(IconHandles, SystemIconAndArrowCursor) {
    HICON application = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(nullptr, application);
    EXPECT_EQ(application, LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_NE(application, LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(IDI_APP)));
    const IconImage* image = IconImageOfHandle(application);
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(32, image->width);
    ASSERT_EQ(32, image->height);
    // The shift leaves only the alpha, so the colour stored under a see-through pixel does not
    // matter.
    EXPECT_EQ(0u, image->pixels[0] >> 24) << "a see-through corner";
    EXPECT_EQ(0xFFFFFFFFu, image->pixels[16 * 32 + 16]) << "the white window's middle";

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(nullptr, IconImageOfHandle(arrow)) << "a cursor has no icon picture";
}

TEST(IconHandles, AbsentIconsAndCursorsFailAsUnderWine) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to this plain function pointer. Casting to
        // HANDLE lets icon and cursor loads share one table.
        HANDLE (*load)();
    };
    // Wine answers all of these with ERROR_RESOURCE_TYPE_NOT_FOUND.
    const Case cases[] = {
        {"a program icon the program lacks", [] { return HANDLE(LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(99))); }},
        {"an unknown system icon", [] { return HANDLE(LoadIconA(nullptr, MAKEINTRESOURCEA(12345))); }},
        {"an unknown system cursor", [] { return HANDLE(LoadCursorA(nullptr, MAKEINTRESOURCEA(12345))); }},
        {"a program cursor (the program has none)",
         [] { return HANDLE(LoadCursorA(ProgramInstance(), MAKEINTRESOURCEA(1))); }},
    };
    for (const Case& item : cases) {
        SetLastError(0);
        EXPECT_EQ(nullptr, item.load()) << item.what;
        // A missing icon number is reported as a missing type, unlike a missing menu id in
        // FindResourceBytes, which is reported as a missing name.
        EXPECT_EQ(DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError()) << item.what;
    }
    HICON notAnIcon = reinterpret_cast<HICON>(0x12345678);
    // 77 is only a marker: if it is still there after the three calls, none of them has set an
    // error.
    SetLastError(77);
    EXPECT_FALSE(DestroyIcon(notAnIcon));
    EXPECT_FALSE(DestroyIcon(nullptr));
    EXPECT_EQ(nullptr, IconImageOfHandle(notAnIcon));
    EXPECT_EQ(77u, GetLastError()) << "Wine leaves the last error as it was";
}

// Screen pixels carry no alpha here, so the top byte is 0, as it is in the icon colours that the
// test expects on the screen.
constexpr std::uint32_t kBackground = 0x1EC80A;

// Works out every pixel of a 40 x 40 screen from the icon map and compares it with what DrawIcon
// left, so stray drawing outside the icon or the clip fails as well as a wrong colour inside.
TEST(DrawIcon, DrawsTheProgramIconOverTheBackgroundWithSeeThroughPixelsLeft) {
    std::vector<std::uint32_t> map = IconMapPixels();
    ASSERT_EQ(32u * 32u, map.size());
    HICON icon = LoadIconA(ProgramInstance(), MAKEINTRESOURCEA(IDI_APP));
    struct Case {
        const char* what;
        POINT origin;  // of the context in the framebuffer
        RECT clip;     // framebuffer pixels
        POINT at;      // logical, where DrawIcon puts the icon
    };
    // The origin and the logical position add up: (3, 5) and (1, 2) put the icon's corner at (4,
    // 7). With the clip of 20 x 24 and the icon at (4, 4), its columns 0 to 15 and rows 0 to 19
    // show. At (-10, -6) the screen's first pixel is icon pixel (10, 6).
    const Case cases[] = {
        {"whole, at (4, 4)", {0, 0}, {0, 0, 40, 40}, {4, 4}},
        {"through an origin", {3, 5}, {0, 0, 40, 40}, {1, 2}},
        {"clipped on the right and bottom", {0, 0}, {0, 0, 20, 24}, {4, 4}},
        {"partly left of and above the context", {0, 0}, {0, 0, 40, 40}, {-10, -6}},
    };
    for (const Case& item : cases) {
        // Each case starts from a screen filled with the background, so nothing drawn by the one
        // before can hide a missing pixel.
        Framebuffer screen{40, 40, std::vector<std::uint32_t>(40 * 40, kBackground), false};
        HDC dc = OpenDeviceContext(nullptr, &screen, item.origin, item.clip);
        ASSERT_TRUE(DrawIcon(dc, int(item.at.x), int(item.at.y), icon)) << item.what;
        CloseDeviceContext(dc);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                int iconX = x - int(item.origin.x + item.at.x), iconY = y - int(item.origin.y + item.at.y);
                // The clip's right and bottom edges are outside it: with right = 20 the last
                // column drawn is 19.
                bool inClip = x >= item.clip.left && x < item.clip.right && y >= item.clip.top && y < item.clip.bottom;
                std::uint32_t expected = kBackground;
                // The range tests must come before the map is read, because iconX and iconY are
                // negative or past 31 for much of the screen. Opaque black is 0xFF000000 in the
                // map, so comparing with 0 leaves out only the see-through pixels.
                if (inClip && iconX >= 0 && iconX < 32 && iconY >= 0 && iconY < 32 && map[iconY * 32 + iconX] != 0)
                    expected = map[iconY * 32 + iconX] & 0xFFFFFF;
                ASSERT_EQ(expected, screen.pixels[y * 40 + x]) << item.what << ": pixel " << x << "," << y;
            }
        }
    }
}

// The first call has a real context with a bad icon, the second a real icon with a bad context, so
// each failure has a single cause.
TEST(DrawIcon, FailsForAHandleThatIsNoIconOrNoContext) {
    Framebuffer screen{8, 8, std::vector<std::uint32_t>(64, kBackground), false};
    HDC dc = OpenDeviceContext(nullptr, &screen, {0, 0}, {0, 0, 8, 8});
    // The marker must outlast both failing calls, which shows that they report failure by their
    // result alone.
    SetLastError(77);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(0x12345678)));
    EXPECT_FALSE(DrawIcon(reinterpret_cast<HDC>(0x1234), 0, 0, LoadIconA(nullptr, IDI_APPLICATION)));
    EXPECT_EQ(77u, GetLastError()) << "Wine leaves the last error as it was";
    // A cursor handle is accepted although IconImageOfHandle finds no picture for it. The call
    // succeeds and, as the last check confirms, changes no pixel.
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadCursorA(nullptr, IDC_ARROW))) << "the arrow: nothing to draw, as Wine answers";
    CloseDeviceContext(dc);
    EXPECT_EQ(std::vector<std::uint32_t>(64, kBackground), screen.pixels) << "nothing drawn";
}

}  // namespace
