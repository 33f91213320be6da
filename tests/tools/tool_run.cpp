// Running a generator from a test, scratch files for fixtures, and little-endian reads of what it wrote.
#include "tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs a command-line tool through the shell and hands back its exit code and text, and gives
// tests a folder of their own with helpers to write, read and decode files in it. Each word of a
// command goes in single quotes; a quote inside a word closes the quoting, adds an escaped quote
// and opens it again, so the shell passes the word on unchanged. The 32-bit readers are built on
// U16At, low half first, so byte order is decided in one place.
std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char character : word) quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

}  // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
    std::string command = ShellQuoted(tool);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    // The pipe carries standard output only, so error messages have to be merged into it to be
    // captured.
    command += " 2>&1";
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    int status = pclose(pipe);
    // An ending that is not a normal exit becomes -1, the same value as when the pipe could not be
    // opened.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string MakeScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs that run side by side out of each other's folders.
    std::string name =
        std::string("gravola_tools_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(getpid());
    // Names of parameterised tests contain slashes, which would otherwise make nested folders.
    for (char& character : name) {
        if (character == '/') character = '_';
    }
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::string text = ReadTextFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

void RemoveFolder(const std::string& folder) { std::filesystem::remove_all(folder); }

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

unsigned U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 2 > bytes.size()) return 0;
    return bytes[offset] | unsigned(bytes[offset + 1]) << 8;
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return 0;
    // Bytes 78 56 34 12 give 0x5678 and 0x1234, joined as 0x12345678.
    return U16At(bytes, offset) | std::uint32_t(U16At(bytes, offset + 2)) << 16;
}

std::int32_t S32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(U32At(bytes, offset));
}

std::string TagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return "";
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
}
