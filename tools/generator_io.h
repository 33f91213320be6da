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
void AppendU8(std::vector<std::uint8_t>& bytes, unsigned value);
void AppendU16(std::vector<std::uint8_t>& bytes, unsigned value);
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value);
