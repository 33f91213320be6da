// The names of new files beside the record, shared by both systems' ways of making them.
#include <charconv>

#include "create_temporary_file.h"

namespace {

unsigned long namesGiven = 0;

std::string InHexadecimal(unsigned long value) {
    char digits[2 * sizeof value];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value, 16).ptr);
}

}  // namespace

// "gravola.ini.1f3a-0.tmp": another process, or a later save of this one, asks for another name.
std::string TemporaryNameBeside(const char* path, unsigned long processId) {
    return std::string(path) + "." + InHexadecimal(processId) + "-" + InHexadecimal(namesGiven++) + ".tmp";
}
