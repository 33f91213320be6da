// Converts text between Windows-1252, the program's code page, and the UTF-8 the desktop speaks.
#include "codepage_1252.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined map to the C1 control of the
// same value, as Windows' own conversion does, so that every byte survives a round trip.
constexpr char32_t kHighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CodePointOfByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControlBlock[byte - 0x80];
    }
    return byte;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int ByteOfCodePoint(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    for (int index = 0; index < 32; ++index) {
        if (kHighControlBlock[index] == codePoint) {
            return 0x80 + index;
        }
    }
    return -1;
}

void AppendUtf8(char32_t codePoint, std::string* out) {
    if (codePoint < 0x80) {
        out->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        // Windows-1252 reaches no further than the Basic Multilingual Plane.
        out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes the sequence starting at text[*position] and moves past it; -1 for a malformed one, of which only
// the first byte is skipped so that decoding picks up again at the next character.
std::int32_t NextCodePoint(std::string_view text, std::size_t* position) {
    const auto lead = static_cast<unsigned char>(text[*position]);
    ++*position;
    int continuationBytes;
    char32_t codePoint;
    char32_t smallest;
    if (lead < 0x80) {
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        continuationBytes = 1;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationBytes = 2;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationBytes = 3;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return -1;
    }
    std::size_t next = *position;
    for (int index = 0; index < continuationBytes; ++index, ++next) {
        if (next >= text.size()) {
            return -1;
        }
        const auto byte = static_cast<unsigned char>(text[next]);
        if ((byte & 0xC0) != 0x80) {
            return -1;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return -1;
    }
    *position = next;
    return static_cast<std::int32_t>(codePoint);
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char byte : text) {
        AppendUtf8(CodePointOfByte(static_cast<unsigned char>(byte)), &utf8);
    }
    return utf8;
}

std::string Windows1252FromUtf8(std::string_view text) {
    std::string windows1252;
    windows1252.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::int32_t codePoint = NextCodePoint(text, &position);
        if (codePoint < 0) {
            continue;
        }
        const int byte = ByteOfCodePoint(static_cast<char32_t>(codePoint));
        if (byte >= 0) {
            windows1252.push_back(static_cast<char>(byte));
        }
    }
    return windows1252;
}
