// MessageBoxA on the headless backend: what reaches the desktop's message and what the caller gets back.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "headless.h"

namespace {

// Puts one OK box per table row through MessageBoxA and compares the return value and the single
// message the backend recorded. The backend is reset before each row, so the count of one holds
// for every row. A null caption is recorded as "Error", a null text as nothing after the line
// feed.
TEST(MessageBoxTest, AnOkBoxShowsItsCaptionAndTextAndReturnsIdOkWhateverItsIcon) {
    struct Case {
        const char* what;
        const char* text;
        const char* caption;
        UINT type;
        std::string shown;  // caption, a line feed, then the text
    } const cases[] = {
        {"the startup error", "This program requires Windows 95, 98 or 2000.", "Application startup error",
         MB_ICONHAND | MB_OK, "Application startup error\nThis program requires Windows 95, 98 or 2000."},
        {"the warning", "if it will work here correctly", "Warning", MB_ICONASTERISK | MB_OK,
         "Warning\nif it will work here correctly"},
        {"plain OK", "Two lines\nof text", "Gravola", MB_OK, "Gravola\nTwo lines\nof text"},
        {"no caption: Windows' own", "No caption given", nullptr, MB_OK, "Error\nNo caption given"},
        {"no text", nullptr, "Empty", MB_ICONHAND | MB_OK, "Empty\n"},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        const int returned = MessageBoxA(nullptr, c.text, c.caption, c.type);
        EXPECT_EQ(returned, IDOK) << c.what;
        // Stops the test here when nothing was recorded, because the next line indexes the first
        // message.
        ASSERT_EQ(HeadlessMessages().size(), 1u) << c.what;
        EXPECT_EQ(HeadlessMessages()[0], c.shown) << c.what;
    }
}

}  // namespace
