// The names of new files beside the record, shared by both systems' ways of making them, finding and removing them.
#include <charconv>
#include <cstring>

#include "create_temporary_file.h"

namespace {

constexpr char kSuffix[] = ".tmp";
constexpr long kLongestProcessId = 8;  // 32 bits on both systems
constexpr long kLongestCount = 2 * sizeof(unsigned long);

unsigned long namesGiven = 0;

// Reads a number of up to longest digits as to_chars writes it in hexadecimal: lowercase, without leading zeros;
// at ends past it.
bool ReadNumber(const char*& at, long longest, unsigned long& value) {
    const char* start = at;
    value = 0;
    for (; (*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'f'); ++at) {
        if (at - start == longest) return false;
        value = value * 16 + static_cast<unsigned long>(*at <= '9' ? *at - '0' : *at - 'a' + 10);
    }
    const bool leadingZero = at - start > 1 && *start == '0';
    return at > start && !leadingZero;
}

}  // namespace

// "gravola.ini.1f3a-0.tmp": another process, or a later save of this one, asks for another name.
bool TemporaryNameBeside(const char* path, unsigned long processId, char (&name)[kTemporaryNameSize]) {
    const std::size_t pathLength = std::strlen(path);
    constexpr std::size_t kLongestTail = 1 + kLongestProcessId + 1 + kLongestCount + sizeof kSuffix;
    if (pathLength + kLongestTail > sizeof name) return false;
    char* end = name + pathLength;
    std::memcpy(name, path, pathLength);
    *end++ = '.';
    end = std::to_chars(end, name + sizeof name, processId & 0xFFFFFFFFul, 16).ptr;
    *end++ = '-';
    end = std::to_chars(end, name + sizeof name, namesGiven++, 16).ptr;
    std::memcpy(end, kSuffix, sizeof kSuffix);
    return true;
}

bool IsTemporaryNameBeside(const char* path, const char* entry, unsigned long& processId) {
    const std::size_t pathLength = std::strlen(path);
    if (std::strncmp(entry, path, pathLength) != 0 || entry[pathLength] != '.') return false;
    const char* at = entry + pathLength + 1;
    unsigned long count = 0;
    if (!ReadNumber(at, kLongestProcessId, processId) || *at++ != '-') return false;
    return ReadNumber(at, kLongestCount, count) && std::strcmp(at, kSuffix) == 0;
}
