// wsprintfA: the conversions, flags and sizes the platform knows, and its 1024-byte limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

// Checks the text and the returned length of wsprintfA-style formatting against tables of expected
// results. Format hands its variable arguments to wvsprintfA and returns the buffer's text with
// the call's answer as one Formatted, so a case can hold its result beside the expected text. The
// calls of the first table therefore run while it is being built, before the loop compares
// anything. The second test calls wsprintfA itself, because it looks at bytes behind the
// terminator, which Formatted drops.
struct Formatted {
    std::string text;
    int length;
};

Formatted Format(const char* format, ...) {
    char buffer[2048];
    // Without the filler a stray zero on the stack could pass for the terminator; with it, one
    // that the call failed to write shows as 'x's after the text.
    std::memset(buffer, 'x', sizeof buffer);
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    // The string ends at the buffer's first zero, while length stays the call's own answer, so the
    // two can disagree and are checked apart.
    return {buffer, length};
}

}  // namespace

// Every expected text is what the platform printed for the same call.
TEST(Wsprintf, FormatsEachConversionAsThePlatformDoes) {
    struct Case {
        // Only a label for failure messages: "%u of -1" stands for the call Format("%u", -1).
        const char* format;
        const char* expected;
        Formatted got;
    };
    // One row traced: "%#08x" of 255 has the digits ff, the zeros fill them to eight as 000000ff,
    // and "0x" goes in front, ten characters in all.
    const Case cases[] = {
        {"SCORE: %d", "SCORE: 0", Format("SCORE: %d", 0)},
        {"%d", "-2147483648", Format("%d", static_cast<int>(0x80000000u))},
        {"%i", "-17", Format("%i", -17)},
        {"%u of -1", "4294967295", Format("%u", -1)},
        {"%x", "beef", Format("%x", 0xBEEFu)},
        {"%#x", "0xbeef", Format("%#x", 0xBEEFu)},
        {"%#X", "0XBEEF", Format("%#X", 0xBEEFu)},
        {"%#x of 0", "0x0", Format("%#x", 0u)},
        {"%c", "A", Format("%c", 'A')},
        {"%s", "Anonymous", Format("%s", "Anonymous")},
        {"%s of null", "(null)", Format("%s", static_cast<const char*>(nullptr))},
        {"%.5s of null", "(null", Format("%.5s", static_cast<const char*>(nullptr))},
        {"%%", "100%", Format("%d%%", 100)},
        // Widths, flags and precisions.
        {"%5x|", "   ff|", Format("%5x|", 255u)},
        {"%05X|", "000FF|", Format("%05X|", 255u)},
        {"%05d of -42", "-0042", Format("%05d", -42)},
        {"%-05x|", "ff   |", Format("%-05x|", 255u)},
        {"%.3x", "00a", Format("%.3x", 10u)},
        {"%.0d of 0", "0", Format("%.0d", 0)},
        {"%08.3d", "00000005", Format("%08.3d", 5)},       // the zeros of the width even with a precision
        {"%5.3d| of -7", "  -07|", Format("%5.3d|", -7)},  // the sign counts in the precision
        {"%-5.3d| of -5", "-05  |", Format("%-5.3d|", -5)},
        {"%#8x|", "      0xff|", Format("%#8x|", 255u)},  // "0x" counts in neither width nor precision
        {"%#08x", "0x000000ff", Format("%#08x", 255u)},
        {"%-#5x|", "0xa    |", Format("%-#5x|", 10u)},
        {"%#.3x|", "0x00a|", Format("%#.3x|", 10u)},
        {"%5.2s|", "   An|", Format("%5.2s|", "Anonymous")},
        {"%10.3s|", "       abc|", Format("%10.3s|", "abcdef")},
        {"%.0s|", "abc|", Format("%.0s|", "abc")},  // a zero precision is none
        {"%05s", "   ab", Format("%05s", "ab")},
        {"%3c", "  z", Format("%3c", 'z')},
        {"%-5c|", "q    |", Format("%-5c|", 'q')},
        {"%05c|", "    z|", Format("%05c|", 'z')},
        // Sizes: LONG and DWORD are 32 bits, 'h' changes nothing, I64 takes 64 bits.
        {"%lu", "4000000000", Format("%lu", static_cast<DWORD>(4000000000u))},
        {"%ld", "-5", Format("%ld", static_cast<LONG>(-5))},
        {"%hd of 0xFFFF", "65535", Format("%hd", 0xFFFF)},
        {"%hx of 0x12345", "12345", Format("%hx", 0x12345)},
        {"%I64x", "123456789", Format("%I64x", static_cast<std::uint64_t>(0x123456789u))},
        {"%sgravola-%lu-%d", "/tmp/gravola-1234-2", Format("%sgravola-%lu-%d", "/tmp/", static_cast<DWORD>(1234), 2)},
        // What the platform does not know: flags out of order, unknown letters, a lone '%'.
        {"%y", "y", Format("%y")},
        {"%5y|", "     y|", Format("%5y|")},
        {"%-3y|", "y|", Format("%-3y|")},
        {"%5%|", "     |", Format("%5%|")},
        {"%+d", "+d", Format("%+d", 5)},
        {"%*d", "*d", Format("%*d", 5, 3)},
        {"%#-8X|", "-8X|", Format("%#-8X|", 255u)},
        {"%0-5d|", "-5d|", Format("%0-5d|", 42)},
        {"%ll", "l", Format("%ll", 5)},
        {"%o", "o", Format("%o", 8)},
        {"50%", "50", Format("50%")},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.expected, test.got.text) << "format \"" << test.format << "\"";
        // The answer leaves out the terminator, just as strlen does.
        EXPECT_EQ(static_cast<int>(std::strlen(test.expected)), test.got.length)
            << "length of \"" << test.format << "\"";
    }
}

// An answer of 1024 does not tell whether text was lost: 1023 characters fit whole and 1500 are
// cut to 1023, yet both give 1024. Only up to 1022 is the answer the length.
TEST(Wsprintf, WritesAtMost1023CharactersAndAFullBufferAnswers1024) {
    struct Case {
        int inputLength;
        int answer;
        std::size_t written;
    };
    const Case cases[] = {{1022, 1022, 1022}, {1023, 1024, 1023}, {1500, 1024, 1023}};
    for (const Case& test : cases) {
        std::string text(static_cast<std::size_t>(test.inputLength), 'a');
        char buffer[2048];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(test.answer, wsprintfA(buffer, "%s", text.c_str())) << test.inputLength << " characters";
        EXPECT_EQ(test.written, std::strlen(buffer)) << test.inputLength << " characters";
        // A full buffer has its terminator at index 1023, so index 1024 is the first byte past the
        // limit and must keep its filler.
        EXPECT_EQ('x', buffer[1024]) << test.inputLength << " characters";
    }
    // The limit holds for characters copied from the format too, not just for a %s argument: 1023
    // of these 1100 remain.
    std::string longFormat(1100, 'b');
    char buffer[2048];
    EXPECT_EQ(1024, wsprintfA(buffer, longFormat.c_str()));
    EXPECT_EQ(std::string(1023, 'b'), std::string(buffer));
}
