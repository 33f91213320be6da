// Whole-file reads and writes, words of a line and little-endian bytes for the generators.
#include "generator_io.h"

#include <cstdio>

// Moves whole files in and out in binary mode, so no newline translation alters the bytes, and
// reports failure only as false, leaving messages to the caller. SplitWords returns views into the
// caller's line, which must outlive them. The wider appenders build on AppendU8, lowest byte
// first.
bool ReadWholeFile(const char* path, std::string& text) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    // The loop ends the same way at end of file and on an error; only ferror tells them apart, and
    // it needs the file still open.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool WriteWholeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may be flushed only here, so a full disk can first show as a failed close.
    if (std::fclose(file) != 0) written = false;
    if (!written) std::remove(path);
    return written;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string LineError(int lineNumber, const std::string& message) {
    return "line " + std::to_string(lineNumber) + ": " + message;
}

void AppendU8(std::vector<std::uint8_t>& bytes, unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }

void AppendU16(std::vector<std::uint8_t>& bytes, unsigned value) {
    AppendU8(bytes, value & 0xFF);
    AppendU8(bytes, (value >> 8) & 0xFF);
}

void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    AppendU16(bytes, value & 0xFFFF);
    // The low half goes first: 0x12345678 is stored as 78 56 34 12.
    AppendU16(bytes, value >> 16);
}
