// Converts text between Windows-1252, the program's code page, and the UTF-8 the desktop speaks.
#pragma once

#include <string>
#include <string_view>

std::string Utf8FromWindows1252(std::string_view text);
// Characters Windows-1252 cannot hold and malformed UTF-8 sequences are dropped.
std::string Windows1252FromUtf8(std::string_view text);
