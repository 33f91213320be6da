// Shared by the high-score tests: a fresh current directory per test, and the record and files as readable text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

void SetRecord(std::int32_t score, const std::string& name);
// All 50 characters of the name as stored, so padding and any zero byte show.
std::string HeldName();
std::string Padded(const std::string& name);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// Control bytes in hexadecimal, so that a failing comparison can be read.
std::string Printable(const std::string& bytes);

// Every entry under the current directory: a file's bytes, or a mark for a directory, a link or anything else
// (a FIFO, a socket, a device), which is never opened.
std::map<std::string, std::string> DirectoryContents();
std::string Describe(const std::map<std::string, std::string>& contents);

#ifndef _WIN32
// Runs write with the process's file size limit at zero, so that every write of data fails as on a full disk.
void WithNoRoomForData(const std::function<void()>& write);
#endif

// Each test runs in a fresh directory of its own, made the current one, because the file's name is fixed.
// The record starts as 77 "old".
class HighScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void EmptyDirectory();

    std::filesystem::path previousDirectory;
    std::filesystem::path directory;
};
