// What both generators need: whole-file reads and writes, words of a line, little-endian bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Appends the file's bytes to text; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string& text);
// Writes the bytes as the whole file; on failure nothing half-written is left behind.
bool WriteWholeFile(const char* path, const std::vector<std::uint8_t>& bytes);
// The words of a line, separated by spaces, tabs and carriage returns.
std::vector<std::string_view> SplitWords(std::string_view line);
// "line N: message", the form of every parse error.
std::string LineError(int lineNumber, const std::string& message);
// Hands each line of text, without its newline, to parse, counting it first in lineNumber; stops at the first line
// parse refuses, and says whether none was.
template <typename Parse>
bool ParseEachLine(std::string_view text, int& lineNumber, Parse parse) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        if (!parse(text.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}
void AppendU8(std::vector<std::uint8_t>& bytes, unsigned value);
void AppendU16(std::vector<std::uint8_t>& bytes, unsigned value);
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);
