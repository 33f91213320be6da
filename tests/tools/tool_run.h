// Running a generator from a test, scratch files for fixtures, and little-endian reads of what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments);

// A fresh, empty folder that belongs to the running test alone.
std::string MakeScratchFolder();
void RemoveFolder(const std::string& folder);

// Gives each test a scratch folder for its fixtures and what the tool makes of them, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override { folder = MakeScratchFolder(); }
    void TearDown() override { RemoveFolder(folder); }
    std::string folder;
};

void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

// Out-of-range reads give 0; callers check the size first.
unsigned U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::int32_t S32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::string TagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);
