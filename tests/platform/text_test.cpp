// The layer's text against the platform: the faces' metrics and extents, TextOutA's pixels, and DrawTextA's layout,
// with every expected value as measured under Wine drawing the same fonts-wine faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "text_internal.h"

namespace {

// The three values must stay distinct, because the helpers tell ink, paper and bare framebuffer
// apart by colour alone. kInk and kPaper are COLORREFs and go through PixelFromColour before a
// comparison, while kUntouched is a raw pixel value, written to and compared with the framebuffer
// directly.
constexpr COLORREF kInk = 0x00000000;
constexpr COLORREF kPaper = 0x00808080;
constexpr std::uint32_t kUntouched = 0x00FFFFFF;

// A 200 x 60 framebuffer with a device context over all of it: text in kInk on kPaper, the rest untouched.
class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadTextFaces());
        frame.width = 200;
        frame.height = 60;
        // Every pixel starts as kUntouched, so whatever differs later was drawn by the test. The
        // context is handed the address of frame, so frame has to stay in place while dc is open.
        frame.pixels.assign(static_cast<std::size_t>(frame.width * frame.height), kUntouched);
        dc = OpenDeviceContext(nullptr, &frame, {0, 0}, {0, 0, frame.width, frame.height});
        SetTextColor(dc, kInk);
        SetBkColor(dc, kPaper);
    }
    void TearDown() override { CloseDeviceContext(dc); }

    void UseFace(int face) { SelectObject(dc, StockFontOfFace(face)); }
    // Refills the existing buffer, so the open context stays usable. Colours, background mode and
    // selected font live in the context and survive a Clear.
    void Clear() { std::fill(frame.pixels.begin(), frame.pixels.end(), kUntouched); }

    // Rows are stored one after another from the top, so (50, 8) is element 8 * 200 + 50 = 1650.
    // Nothing checks the range: x must be in 0..199 and y in 0..59.
    std::uint32_t At(int x, int y) const { return frame.pixels[static_cast<std::size_t>(y * frame.width + x)]; }

    // A block of pixels as rows of '#' ink, '+' paper and '.' untouched, one row a line.
    std::string Picture(int left, int top, int width, int height) const {
        std::string picture;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                std::uint32_t pixel = At(x, y);
                // The dot is the fall-through, so a pixel of some fourth colour shows as '.' as
                // well, not only one that was left alone.
                picture += pixel == PixelFromColour(kInk) ? '#' : pixel == PixelFromColour(kPaper) ? '+' : '.';
            }
            picture += '\n';
        }
        return picture;
    }

    // The smallest rectangle that holds every pixel drawn on; empty when nothing was.
    RECT Touched() const {
        // The box starts inside out, left and top at the far edges and right and bottom at 0, so
        // the first drawn pixel sets all four sides. Right and bottom are exclusive: a lone pixel
        // at (3, 4) gives (3, 4, 4, 5).
        RECT box = {frame.width, frame.height, 0, 0};
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                if (At(x, y) == kUntouched) continue;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
            }
        }
        // With nothing drawn the box is still (200, 60, 0, 0). It is turned into the zero
        // rectangle so that tests can compare against a plain value.
        return box.right > box.left ? box : RECT{0, 0, 0, 0};
    }

    // The columns drawn on in each of count bands of lineHeight rows from the top: "[left,right)", or "[]".
    std::string LineSpans(int lineHeight, int count) const {
        // Only the outermost columns of a band are kept, so a hole inside a line, such as a tab's
        // gap, does not show here. Paper counts as drawn, which makes the background of leading
        // and trailing blanks part of the span. The bands must fit the frame: count * lineHeight
        // may be at most 60.
        std::string spans;
        for (int top = 0; top < count * lineHeight; top += lineHeight) {
            int left = -1, right = -1;
            for (int y = top; y < top + lineHeight; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    if (At(x, y) == kUntouched) continue;
                    if (left < 0 || x < left) left = x;
                    right = std::max(right, x + 1);
                }
            }
            spans += left < 0 ? "[]" : "[" + std::to_string(left) + "," + std::to_string(right) + ")";
        }
        return spans;
    }

    Framebuffer frame;
    HDC dc = nullptr;
};

// Rectangles are compared as text because RECT has no equality operator, and a failed expectation
// then prints readable coordinates.
std::string Describe(const RECT& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

// Makes tabs and line breaks visible in failure messages; other bytes, including those above 0x7F,
// pass through as they are.
std::string Printable(const char* text) {
    std::string shown;
    for (const char* at = text; *at; ++at) {
        if (*at == '\t')
            shown += "\\t";
        else if (*at == '\n')
            shown += "\\n";
        else if (*at == '\r')
            shown += "\\r";
        else
            shown += *at;
    }
    return shown;
}

}  // namespace

// Ascent and descent add up to the height in both rows, 13 + 3 = 16 and 11 + 2 = 13, so a changed
// strike has to change them together. The default characters differ: in MS Sans Serif 0x80 is a
// real glyph, the euro sign, and 0x81 is the default instead.
TEST_F(TextFixture, MetricsOfBothFacesAreThePlatformsForTheirStrikes) {
    struct Case {
        int face;
        LONG height, ascent, descent, internalLeading, averageWidth, maxWidth, weight;
        BYTE defaultChar;
    };
    const Case cases[] = {
        {FACE_SYSTEM, 16, 13, 3, 3, 7, 15, 700, 0x80},
        {FACE_MS_SANS_SERIF, 13, 11, 2, 2, 5, 11, 400, 0x81},
    };
    for (const Case& expected : cases) {
        UseFace(expected.face);
        TEXTMETRICA got;
        ASSERT_TRUE(GetTextMetricsA(dc, &got));
        SCOPED_TRACE("face " + std::to_string(expected.face));
        EXPECT_EQ(expected.height, got.tmHeight);
        EXPECT_EQ(expected.ascent, got.tmAscent);
        EXPECT_EQ(expected.descent, got.tmDescent);
        EXPECT_EQ(expected.internalLeading, got.tmInternalLeading);
        EXPECT_EQ(0, got.tmExternalLeading);
        EXPECT_EQ(expected.averageWidth, got.tmAveCharWidth);
        EXPECT_EQ(expected.maxWidth, got.tmMaxCharWidth);
        EXPECT_EQ(expected.weight, got.tmWeight);
        EXPECT_EQ(0x20, got.tmFirstChar);
        EXPECT_EQ(0xFF, got.tmLastChar);
        EXPECT_EQ(expected.defaultChar, got.tmDefaultChar);
        EXPECT_EQ(0x21, got.tmPitchAndFamily);
    }
}

// The extent call does not expand tabs or break lines; a control character is measured as the
// default character. Ten W's in MS Sans Serif come to 110, ten times that face's maximum width of
// 11.
TEST_F(TextFixture, ExtentsAreTheAdvanceSumsByTheFaceHeight) {
    struct Case {
        int face;
        const char* text;
        LONG width;
    };
    const Case cases[] = {
        {FACE_SYSTEM, "SCORE: 0", 63},
        {FACE_SYSTEM, "LEVEL: 0", 58},
        {FACE_SYSTEM, "* G A M E   O V E R *", 132},
        {FACE_SYSTEM, "PAUSED...", 67},
        {FACE_SYSTEM, "", 0},
        {FACE_SYSTEM, "\x85", 8},  // Windows-1252's ellipsis, not the C1 control U+0085
        {FACE_SYSTEM, "\x81", 4},  // undefined in Windows-1252
        {FACE_SYSTEM, "\xA0", 9},
        {FACE_SYSTEM, "\t", 4},  // below the first character: the default character
        {FACE_SYSTEM, "\x01", 4},
        {FACE_MS_SANS_SERIF, "OK", 15},
        {FACE_MS_SANS_SERIF, "Anonymous", 55},
        {FACE_MS_SANS_SERIF, "WWWWWWWWWW", 110},
        {FACE_MS_SANS_SERIF, "I hope, I will be there sometimes.", 153},
        {FACE_MS_SANS_SERIF, "\x80", 6},  // the euro sign, which this face has
        {FACE_MS_SANS_SERIF, "\t", 3},
    };
    for (const Case& expected : cases) {
        // The context keeps its font from one case to the next, so each case selects its own face
        // before measuring.
        UseFace(expected.face);
        SIZE got;
        ASSERT_TRUE(GetTextExtentPoint32A(dc, expected.text, static_cast<int>(std::strlen(expected.text)), &got));
        EXPECT_EQ(expected.width, got.cx) << "width of \"" << Printable(expected.text) << "\"";
        // The height is the face's whatever the text is, so the empty string still measures 16
        // high in System with a width of 0.
        EXPECT_EQ(MetricsOfFace(expected.face).height, got.cy) << "height of \"" << Printable(expected.text) << "\"";
    }
    SIZE size;
    // A count of -1 does not mean "up to the terminator" here as it does for DrawTextA: both calls
    // must refuse it.
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "ab", -1, &size));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "ab", -1));
}

// The text is placed by the top left corner of its cell, so with (2, 1) the paper starts at column
// 2 and row 1. It is 63 columns wide, the extent of the same string, and 16 rows high. The picture
// takes in one row above and one below the cell, as well as columns on both sides, to catch
// drawing outside it.
TEST_F(TextFixture, ScoreLineIsThePlatformsPixels) {
    ASSERT_TRUE(TextOutA(dc, 2, 1, "SCORE: 0", 8));
    const char* expected =
        "......................................................................\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "..++#####+++++####+++++####++++#######+++#######+++++++++++####++.....\n"
        "..+##+++##+++##++##+++##++##+++##++++##++##+++++++++++++++##++##+.....\n"
        "..+##+++##++##++++##+##++++##++##++++##++##+++++++##++++++##++##+.....\n"
        "..+##+++++++##+++++++##++++##++##++++##++##+++++++##++++++##++##+.....\n"
        "..++###+++++##+++++++##++++##++##++++##++######+++++++++++##++##+.....\n"
        "..++++###+++##+++++++##++++##++#######+++##+++++++++++++++##++##+.....\n"
        "..++++++##++##+++++++##++++##++##++++##++##+++++++++++++++##++##+.....\n"
        "..+##+++##++##++++##+##++++##++##++++##++##+++++++++++++++##++##+.....\n"
        "..+##+++##+++##++##+++##++##+++##++++##++##+++++++##++++++##++##+.....\n"
        "..++#####+++++####+++++####++++##++++##++#######++##+++++++####++.....\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "..+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++.....\n"
        "......................................................................\n";
    EXPECT_EQ(expected, Picture(0, 0, 70, 18));
}

// The opaque drawing serves as the reference: with its paper turned into dots, it must equal the
// transparent drawing, ink for ink.
TEST_F(TextFixture, TransparentTextLeavesTheBackgroundAlone) {
    TextOutA(dc, 0, 0, "Sg", 2);
    std::string opaque = Picture(0, 0, 20, 16);
    // Without this the paper of the first drawing would still lie under the second, and the
    // pictures could not match.
    Clear();
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, "Sg", 2);
    std::replace(opaque.begin(), opaque.end(), '+', '.');
    EXPECT_EQ(opaque, Picture(0, 0, 20, 16));
}

TEST_F(TextFixture, TextStaysInsideTheClipAndMovesWithTheOrigin) {
    // The fixture's context is closed before dc is overwritten, so TearDown closes just the
    // replacement.
    CloseDeviceContext(dc);
    // The origin moves the text, but the clip is given in framebuffer coordinates. "WWW" is 42 by
    // 16, so it would cover (30, 20) to (72, 36); what remains is exactly the clip, (32, 22) to
    // (40, 30).
    dc = OpenDeviceContext(nullptr, &frame, {30, 20}, {32, 22, 40, 30});
    // The new context carries none of the settings made in SetUp. The paper has to be set again,
    // while text colour and font are left at their defaults, which the ink check below expects to
    // be black.
    SetBkColor(dc, kPaper);
    TextOutA(dc, 0, 0, "WWW", 3);
    RECT touched = Touched();
    EXPECT_EQ(Describe({32, 22, 40, 30}), Describe(touched));
    EXPECT_EQ(PixelFromColour(kInk), At(32, 26));  // the first W's left stroke, two columns into the cell
}

// Each case runs twice, once with DT_CALCRECT for the measured rectangle and once drawing, and
// both must return the same height. The measured right edge can lie beyond the drawn one, because
// drawing is clipped to the rectangle: a word of 80 in a rectangle of 60 reports 80 but shows
// [0,60).
TEST_F(TextFixture, DrawTextLaysOutLinesAsThePlatformDoes) {
    struct Case {
        int face;
        const char* text;
        UINT format;
        RECT rect;
        int height;      // the answer, DT_CALCRECT's or drawing's
        LONG calcRight;  // DT_CALCRECT's right edge
        const char* spans;
    };
    constexpr UINT kWrap = DT_WORDBREAK;
    // Tab stops are eight average character widths apart, 8 * 7 = 56 in System and 8 * 5 = 40 in
    // MS Sans Serif. That is why "ab\tcd" is 56 + 16 = 72 wide in System and spills over 60, while
    // in MS Sans Serif it ends at 40 + 12 = 52.
    constexpr UINT kTabs = DT_WORDBREAK | DT_EXPANDTABS;
    const RECT narrow = {0, 0, 60, 60};
    const RECT wide = {0, 0, 100, 60};
    // In System a and b are 8 wide and a blank 4. "one two " fills 54; centred, it loses its last
    // blank and is 50 wide, starting at (60 - 50) / 2 = 5. Just one blank is dropped: "aaa" with
    // four blanks is 40 wide, but 36 when centred, hence [12,48). In "aaaaaaa   bbb" the first
    // blank reaches 60 exactly, the second is dropped and the third opens the next line, 4 + 24 =
    // 28 wide.
    const Case cases[] = {
        // A line cut after a blank keeps its blanks, unless it is centred or right-aligned.
        {FACE_SYSTEM, "one two three four", kWrap, narrow, 48, 54, "[0,54)[0,37)[0,25)"},
        {FACE_SYSTEM, "one two three four", kWrap | DT_CENTER, narrow, 48, 50, "[5,55)[13,46)[17,42)"},
        {FACE_SYSTEM, "aaa    bbbbbb", kWrap, narrow, 32, 48, "[0,40)[0,48)"},
        {FACE_SYSTEM, "aaa    bbbbbb", kWrap | DT_CENTER, narrow, 32, 48, "[12,48)[6,54)"},
        {FACE_SYSTEM, "aaa    bbbbbb", kWrap | DT_RIGHT, narrow, 32, 48, "[24,60)[12,60)"},
        // A blank that does not fit goes; the ones after it start the next line.
        {FACE_SYSTEM, "aaaaaaa   bbb", kWrap, narrow, 32, 60, "[0,60)[0,28)"},
        // A word wider than the line gets a line of its own and sticks out (clipped to the rectangle).
        {FACE_SYSTEM, "aaaaaaaaaa  b", kWrap, narrow, 32, 80, "[0,60)[0,12)"},
        {FACE_SYSTEM, "aaaaaaaaa-bb", kWrap, narrow, 16, 92, "[0,60)"},
        // A hyphen is a place to cut, after it.
        {FACE_SYSTEM, "aaaa--bbbbbbbb", kWrap, narrow, 32, 64, "[0,40)[0,60)"},
        {FACE_MS_SANS_SERIF, "aaaaaaaaa-bb", kWrap, narrow, 26, 57, "[0,57)[0,12)"},
        // With tabs expanded, only the piece after the last tab is cut, and a piece past the edge fits whole.
        {FACE_SYSTEM, "ab\tcd\tef\tgh", kTabs, narrow, 48, 72, "[0,60)[56,60)[56,60)"},
        {FACE_MS_SANS_SERIF, "ab\tcd\tef\tgh", kTabs, narrow, 13, 132, "[0,52)"},
        {FACE_SYSTEM, "aaa \tbbbbbbbb", kTabs, wide, 16, 120, "[0,100)"},
        {FACE_SYSTEM, "aaaaaaaaaaaaaa\tb", kTabs, wide, 32, 112, "[0,100)[56,64)"},
        // Unexpanded, a tab is a blank drawn as the default character.
        {FACE_SYSTEM, "ab\tcd\tef\tgh", kWrap, narrow, 32, 55, "[0,55)[0,16)"},
        // Line breaks: CR, LF, and the two in either order; leading blanks of a paragraph stay.
        {FACE_SYSTEM, "aaa\n bbb", kWrap, narrow, 32, 28, "[0,24)[0,28)"},
        {FACE_SYSTEM, "a\r\rb", 0, narrow, 48, 8, "[0,8)[][0,8)"},
        {FACE_SYSTEM, "a\n\rb", 0, narrow, 32, 8, "[0,8)[0,8)"},
        {FACE_SYSTEM, "a\n", 0, narrow, 16, 8, "[0,8)"},
        {FACE_SYSTEM, "a\nb", DT_SINGLELINE, narrow, 16, 20, "[0,20)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + Printable(test.text) + "\" format " + std::to_string(test.format) + " face " +
                     std::to_string(test.face));
        UseFace(test.face);
        // DT_CALCRECT writes its result into the rectangle, so measuring and drawing each get
        // their own copy of the case's rectangle.
        RECT calculated = test.rect;
        EXPECT_EQ(test.height, DrawTextA(dc, test.text, -1, &calculated, test.format | DT_CALCRECT));
        // Measuring leaves left and top alone and moves right and bottom, so the bottom must be
        // the top plus the returned height.
        EXPECT_EQ(Describe({test.rect.left, test.rect.top, test.calcRight, test.rect.top + test.height}),
                  Describe(calculated));
        Clear();
        RECT drawn = test.rect;
        EXPECT_EQ(test.height, DrawTextA(dc, test.text, -1, &drawn, test.format));
        const int lineHeight = MetricsOfFace(test.face).height;
        // The number of bands comes from the expected height, 48 / 16 = 3 lines or 26 / 13 = 2.
        // Ink below the last expected line is therefore not looked at.
        EXPECT_EQ(test.spans, LineSpans(lineHeight, test.height / lineHeight));
    }
}

TEST_F(TextFixture, DrawTextPlacesASingleLineInItsRectangle) {
    struct Case {
        int face;
        const char* text;
        UINT format;
        RECT rect;
        int answer;
        RECT box;  // what the opaque background covers
    };
    // The box is 41 wide and 40 high, odd in width so that rounding shows: centred, "ab" of 16
    // starts at 10 + (41 - 16) / 2 = 22.
    const RECT box = {10, 5, 51, 45};
    // Vertical centring halves box and text separately. For the 13 high face that gives 5 + 20 - 6
    // = 19, where halving the difference of 27 would give 18. In the DT_NOCLIP case the text is
    // taller than its box and starts above it, at 10 + 2 - 8 = 4; its bottom at 20 makes the
    // answer 10.
    const Case cases[] = {
        {FACE_SYSTEM, "ab", DT_SINGLELINE, box, 16, {10, 5, 26, 21}},
        {FACE_SYSTEM, "ab", DT_SINGLELINE | DT_CENTER, box, 16, {22, 5, 38, 21}},
        {FACE_SYSTEM, "ab", DT_SINGLELINE | DT_RIGHT, box, 16, {35, 5, 51, 21}},
        // The answer is the text's bottom below the rectangle's top.
        {FACE_SYSTEM, "ab", DT_SINGLELINE | DT_VCENTER, box, 28, {10, 17, 26, 33}},
        {FACE_SYSTEM, "ab", DT_SINGLELINE | DT_BOTTOM, box, 40, {10, 29, 26, 45}},
        {FACE_MS_SANS_SERIF, "ab", DT_SINGLELINE | DT_VCENTER, box, 27, {10, 19, 22, 32}},
        {FACE_SYSTEM, "ab", DT_SINGLELINE | DT_VCENTER | DT_NOCLIP, {0, 10, 30, 15}, 10, {0, 4, 16, 20}},
        {FACE_SYSTEM, "ab", DT_VCENTER, box, 16, {10, 5, 26, 21}},  // DT_VCENTER is for single lines only
        // Tab stops count from where the line starts; the gap a tab leaves is not filled.
        {FACE_SYSTEM, "\tb", DT_EXPANDTABS, {5, 3, 200, 60}, 16, {61, 3, 69, 19}},
        {FACE_SYSTEM, "ab\tc", DT_EXPANDTABS | DT_SINGLELINE | DT_CENTER, {0, 0, 100, 60}, 16, {18, 0, 81, 16}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("\"" + Printable(test.text) + "\" format " + std::to_string(test.format));
        UseFace(test.face);
        Clear();
        RECT rect = test.rect;
        EXPECT_EQ(test.answer, DrawTextA(dc, test.text, -1, &rect, test.format));
        EXPECT_EQ(Describe(test.box), Describe(Touched()));
    }
    // Touched gives just the outer box, so the gap needs a probe of its own. The line is 56 + 7 =
    // 63 wide and starts at (100 - 63) / 2 = 18; "ab" ends at 34 and "c" starts at 18 + 56 = 74,
    // which puts column 50 inside the gap.
    UseFace(FACE_SYSTEM);
    Clear();
    RECT tabbed = {0, 0, 100, 60};
    DrawTextA(dc, "ab\tc", -1, &tabbed, DT_EXPANDTABS | DT_SINGLELINE | DT_CENTER);
    EXPECT_EQ(kUntouched, At(50, 8)) << "the tab's gap";
}

// The underline sits one row below the first row under the baseline: row 13 + 1 = 14 of the cell
// in System and 11 + 1 = 12 in MS Sans Serif. The ampersand itself takes no width.
TEST_F(TextFixture, DrawTextUnderlinesEachLinesLastMnemonic) {
    RECT rect = {0, 0, 200, 60};
    DrawTextA(dc, "&Game", -1, &rect, 0);
    const char* system =
        "++++++++++++++++++++++++++++++++++++++\n"
        "++++++++++++++++++++++++++++++++++++++\n"
        "++++++++++++++++++++++++++++++++++++++\n"
        "+++####+++++++++++++++++++++++++++++++\n"
        "++##++##++++++++++++++++++++++++++++++\n"
        "+##++++##+++++++++++++++++++++++++++++\n"
        "+##+++++++++####+++#########++++####++\n"
        "+##++++++++##++##++##++##++##++##++##+\n"
        "+##++####++++++##++##++##++##++##++##+\n"
        "+##++++##+++#####++##++##++##++#####++\n"
        "+##++++##++##++##++##++##++##++##+++++\n"
        "++##++###++##++##++##++##++##++##++##+\n"
        "+++####+#+++#####++##++##++##+++####++\n"
        "++++++++++++++++++++++++++++++++++++++\n"
        "#########+++++++++++++++++++++++++++++\n"
        "++++++++++++++++++++++++++++++++++++++\n";
    EXPECT_EQ(system, Picture(0, 0, 38, 16));

    Clear();
    UseFace(FACE_MS_SANS_SERIF);
    // The rectangle from the first drawing is reused, which works because DrawTextA rewrites it
    // under DT_CALCRECT and not when it merely draws.
    DrawTextA(dc, "&Game", -1, &rect, DT_HIDEPREFIX);  // the platform underlines all the same
    const char* sansSerif =
        "++++++++++++++++++++++++++++\n"
        "++++++++++++++++++++++++++++\n"
        "++####++++++++++++++++++++++\n"
        "+#++++#+++++++++++++++++++++\n"
        "+#++++++++++++++++++++++++++\n"
        "+#++++++++###++###+##+++###+\n"
        "+#++###++++++#+#++#++#+#+++#\n"
        "+#++++#+++####+#++#++#+#####\n"
        "+#++++#++#+++#+#++#++#+#++++\n"
        "+#++++#++#+++#+#++#++#+#+++#\n"
        "++####++++####+#++#++#++###+\n"
        "++++++++++++++++++++++++++++\n"
        "#######+++++++++++++++++++++\n";
    EXPECT_EQ(sansSerif, Picture(0, 0, 28, 13));

    // Where the underline row of each System line shows ink: "[left,right)" or "none".
    auto underline = [&](const char* text, UINT format, int line) {
        Clear();
        UseFace(FACE_SYSTEM);
        RECT where = {0, 0, 200, 60};
        DrawTextA(dc, text, -1, &where, format);
        int row = 16 * line + 14, left = -1, right = -1;
        for (int x = 0; x < frame.width; ++x) {
            // Looks for ink rather than for any drawn pixel, since the opaque paper covers this
            // row too.
            if (At(x, row) != PixelFromColour(kInk)) continue;
            if (left < 0) left = x;
            right = x + 1;
        }
        return left < 0 ? std::string("none") : "[" + std::to_string(left) + "," + std::to_string(right) + ")";
    };
    EXPECT_EQ("[8,15)", underline("&a&b\n&c", 0, 0));  // the last of the line
    EXPECT_EQ("[0,6)", underline("&a&b\n&c", 0, 1));
    EXPECT_EQ("[8,11)", underline("a& b", 0, 0));  // a blank too
    EXPECT_EQ("none", underline("a&&b", 0, 0));
    EXPECT_EQ("none", underline("a\t&b", DT_EXPANDTABS, 0));  // only before the first tab
    EXPECT_EQ("none", underline("&ab", DT_NOPREFIX, 0));

    struct Width {
        const char* text;
        UINT format;
        LONG right;
    };
    // An ampersand that is drawn is 9 wide. "a&&b" shows one, 8 + 9 + 8 = 25; a lone one at the
    // end stands for itself, 8 + 9 = 17; in "&ab" it is a prefix and leaves 16.
    const Width widths[] = {{"a&&b", 0, 25}, {"a&", 0, 17}, {"a&b", DT_NOPREFIX, 25}, {"&ab", 0, 16}};
    for (const Width& expected : widths) {
        RECT calculated = {0, 0, 200, 60};
        DrawTextA(dc, expected.text, -1, &calculated, expected.format | DT_CALCRECT);
        EXPECT_EQ(expected.right, calculated.right) << "\"" << expected.text << "\" format " << expected.format;
    }
}

// The rectangle is 10 by 5, smaller than the 42 by 16 text in both directions, so clipping has to
// act on the right and at the bottom.
TEST_F(TextFixture, DrawTextClipsToItsRectangleUnlessToldNotTo) {
    RECT rect = {10, 5, 20, 10};
    DrawTextA(dc, "WWW", -1, &rect, DT_SINGLELINE);
    EXPECT_EQ(Describe({10, 5, 20, 10}), Describe(Touched()));
    Clear();
    DrawTextA(dc, "WWW", -1, &rect, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(Describe({10, 5, 52, 21}), Describe(Touched()));
    // Clipping to the rectangle must last for the one call. If it stayed in the context, later
    // drawing would be cut to a rectangle that no longer applies.
    EXPECT_EQ(Describe({0, 0, 200, 60}), Describe(DeviceContextFromHandle(dc)->clip)) << "the context's clip after";
}

// A count of 0 and an empty string with count -1 are different cases. The first returns 0 and
// leaves the rectangle alone; the second still counts as one line and returns 16, although with
// DT_WORDBREAK the measured rectangle collapses to nothing.
TEST_F(TextFixture, DrawTextOfNothing) {
    RECT rect = {0, 0, 200, 60};
    EXPECT_EQ(0, DrawTextA(dc, "ab", 0, &rect, DT_CALCRECT));
    EXPECT_EQ(Describe({0, 0, 200, 60}), Describe(rect)) << "a zero count leaves the rectangle";
    EXPECT_EQ(16, DrawTextA(dc, "", -1, &rect, DT_CALCRECT | DT_SINGLELINE));
    EXPECT_EQ(Describe({0, 0, 0, 16}), Describe(rect));
    // The measuring call before has shrunk the rectangle, so it is restored before each further
    // use.
    rect = {0, 0, 200, 60};
    EXPECT_EQ(16, DrawTextA(dc, "", -1, &rect, DT_CALCRECT | DT_WORDBREAK));
    EXPECT_EQ(Describe({0, 0, 0, 0}), Describe(rect));
    rect = {0, 0, 200, 60};
    // The answer stays 16 although a line centred in 60 rows would end at 30 - 8 + 16 = 38: empty
    // text is not moved down, and no paper is painted.
    EXPECT_EQ(16, DrawTextA(dc, "", -1, &rect, DT_SINGLELINE | DT_VCENTER));
    EXPECT_EQ(Describe({0, 0, 0, 0}), Describe(Touched()));
}

// Names match regardless of case. System is accepted at both sizes tried, MS Sans Serif at 8
// points but not at 10, and -1 is the answer for no match, a null name included.
TEST(TextFaces, NamesAndSizesPickTheFaces) {
    struct Case {
        const char* name;
        int pointSize;
        int face;
    };
    const Case cases[] = {
        {"System", 10, FACE_SYSTEM},
        {"system", 8, FACE_SYSTEM},
        {"MS Sans Serif", 8, FACE_MS_SANS_SERIF},
        {"ms sans serif", 8, FACE_MS_SANS_SERIF},
        {"MS Sans Serif", 10, -1},
        {"Arial", 8, -1},
        {nullptr, 8, -1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.face, FaceByName(test.name, test.pointSize))
            << (test.name ? test.name : "null") << " " << test.pointSize;
    }
}

TEST(TextFaces, AMissingFontFileNamesThePackageAndKeepsTheFacesLoaded) {
    // The faces must be loaded beforehand, otherwise the checks at the end could not show that a
    // failed load leaves them usable.
    ASSERT_TRUE(LoadTextFaces());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTextFacesFrom("/nonexistent-font-folder"));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("install the Debian package fonts-wine")) << said;
    // Counting line ends holds the message to a single line, so the failure is reported once and
    // not for each face.
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_EQ(16, MetricsOfFace(FACE_SYSTEM).height);
    // Metrics alone could survive while glyph data was lost, so the advance of a character is
    // checked as well.
    EXPECT_EQ(9, TextWidthInFace(FACE_SYSTEM, "S", 1));
}
