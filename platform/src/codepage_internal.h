// Windows-1252, the program's code page, between its bytes and Unicode, for the resources and the faces.
#pragma once

// The Unicode characters of Windows-1252's bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined stand for the C1 controls of the same number, as in Windows' own table (MultiByteToWideChar maps
// them so).
inline constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Unicode character of a Windows-1252 byte.
inline char16_t UnicodeOfWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}
