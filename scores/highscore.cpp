// Reads and writes gravola.ini, whose whole content is "<score> <name>\t" with no line end.
#include "highscore.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "create_temporary_file.h"
#include "force_to_disk.h"
#include "leftovers.h"
#include "move_file_over.h"
#include "open_regular_file.h"
#include "record_lock.h"

HighScoreRecord highScore = {0, {}};

namespace {

constexpr char kFileName[] = "gravola.ini";
constexpr char kLockName[] = "gravola.ini.lock";
// Far beyond a save's few milliseconds with a dozen others queued, short enough that a writer stopped while holding
// the lock costs one save, never the game.
constexpr int kLockWaitMilliseconds = 2000;
constexpr int kNameLength = 50;
constexpr int kEndOfContent = 26;

// The file is opened in binary and text mode's reading rules are applied here,
// so every build reads the same bytes the same way.
struct ContentReader {
    std::FILE* file;
    bool ended;
    int pushedBack[2];  // a sign and the byte after it, when they turn out not to start a number
    int pushedCount;
};

// The next byte of the content, or EOF: carriage returns are dropped and a byte 26 ends the content.
int NextByte(ContentReader& reader) {
    if (reader.pushedCount > 0) return reader.pushedBack[--reader.pushedCount];
    while (!reader.ended) {
        const int byte = std::getc(reader.file);
        if (byte == '\r') continue;
        if (byte == EOF || byte == kEndOfContent) break;
        return byte;
    }
    reader.ended = true;
    return EOF;
}

void PushBack(ContentReader& reader, int byte) {
    if (byte != EOF) reader.pushedBack[reader.pushedCount++] = byte;
}

bool IsWhiteSpace(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool IsDigit(int byte) { return byte >= '0' && byte <= '9'; }

// Reads like fscanf's "%d ", except that a number beyond 32 bits saturates at the nearest limit.
// Without a number, score is untouched and only the leading white space is used up.
void ReadScore(ContentReader& reader, std::int32_t& score) {
    int byte = NextByte(reader);
    while (IsWhiteSpace(byte)) byte = NextByte(reader);
    bool negative = false;
    if (byte == '-' || byte == '+') {
        const int sign = byte;
        byte = NextByte(reader);
        if (!IsDigit(byte)) {
            PushBack(reader, byte);
            PushBack(reader, sign);
            return;
        }
        negative = sign == '-';
    }
    if (!IsDigit(byte)) {
        PushBack(reader, byte);
        return;
    }
    // Capped one past the largest positive value, which is exactly the magnitude of the smallest.
    constexpr std::int64_t kMagnitudeCap = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; IsDigit(byte); byte = NextByte(reader)) {
        magnitude = magnitude * 10 + (byte - '0');
        if (magnitude > kMagnitudeCap) magnitude = kMagnitudeCap;
    }
    while (IsWhiteSpace(byte)) byte = NextByte(reader);
    PushBack(reader, byte);
    const std::int64_t value = negative ? -magnitude : magnitude;
    score = value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// Up to the tab (used up, not stored), the end of the content or 50 characters; the rest stays spaces.
void ReadName(ContentReader& reader, char* name) {
    std::memset(name, ' ', kNameLength);
    for (int stored = 0; stored < kNameLength; ++stored) {
        const int byte = NextByte(reader);
        if (byte == EOF || byte == '\t') break;
        name[stored] = static_cast<char>(byte);
    }
}

// The bytes of "%d %s\t". Formatted here because in C++ MinGW routes fprintf to its own
// printf, which would add about 30 KiB to the Windows program; to_chars costs a tenth of that.
bool WriteRecord(std::FILE* file) {
    constexpr int kLongestNumber = 11;  // "-2147483648"
    char line[kLongestNumber + 1 + kNameLength + 1];
    char* end = std::to_chars(line, line + kLongestNumber, highScore.bestScore).ptr;
    *end++ = ' ';
    const void* zero = std::memchr(highScore.holderName, '\0', kNameLength);
    const std::size_t nameLength =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - highScore.holderName) : kNameLength;
    std::memcpy(end, highScore.holderName, nameLength);
    end += nameLength;
    *end++ = '\t';
    const std::size_t length = static_cast<std::size_t>(end - line);
    return std::fwrite(line, 1, length, file) == length;
}

// True when gravola.ini can be read and written, or holds no record: it does not exist, or is a FIFO, a socket, a
// device or a link. One that exists but cannot be read holds a record this program never saw, and a move would
// replace it even where the player may not write into the file; one the player made read-only is theirs to keep.
bool MayReplaceFile() {
    FoundAtPath found;
    std::FILE* file = OpenRegularFileForReading(kFileName, found);
    if (!file) return found == FoundAtPath::Nothing || found == FoundAtPath::NoFile;
    std::getc(file);
    const bool readable = !std::ferror(file);
    std::fclose(file);
    return readable && !IsReadOnlyFile(kFileName);
}

// The body of WriteHighScoreFile; true when the new file took the old one's place.
bool ReplaceFile() {
    if (!MayReplaceFile()) return false;
    // The old file is replaced only by a complete new one, so a failure at any step keeps it. The new one is
    // made beside it, so that the final move stays on one disk, and under a fresh name, so that nothing planted
    // in the folder is written through or stands in the way.
    char temporaryName[kTemporaryNameSize];
    std::FILE* file = CreateTemporaryFileBeside(kFileName, temporaryName);
    if (!file) return false;  // nothing was created, so nothing is left to remove
    // Some C libraries return success from fclose though its last flush failed, so the flush is made and
    // checked here. The data reaches the disk before the move, so that a power cut cannot leave the file's
    // name on an empty file.
    const bool onDisk = WriteRecord(file) && std::fflush(file) == 0 && !std::ferror(file) && ForceToDisk(file);
    const bool closed = std::fclose(file) == 0;
    if (onDisk && closed && MoveFileOver(temporaryName, kFileName)) return true;
    std::remove(temporaryName);
    return false;
}

// The record held in memory takes score and name when score is at least its best.
bool TakeIfAtLeastBest(std::int32_t score, const char* name) {
    if (score < highScore.bestScore) return false;
    highScore.bestScore = score;
    const void* zero = std::memchr(name, '\0', kNameLength);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : kNameLength;
    std::memcpy(highScore.holderName, name, length);
    std::memset(highScore.holderName + length, '\0', sizeof highScore.holderName - length);
    return true;
}

}  // namespace

bool ReadHighScoreFile() {
    FoundAtPath found;
    std::FILE* file = OpenRegularFileForReading(kFileName, found);
    if (!file) return false;
    ContentReader reader = {file, false, {}, 0};
    HighScoreRecord read = highScore;
    ReadScore(reader, read.bestScore);
    ReadName(reader, read.holderName);
    // A file that fails part-way through its reading (a disk error) counts as unreadable.
    const bool readWell = !std::ferror(file);
    std::fclose(file);
    if (readWell) highScore = read;
    return readWell;
}

void WriteHighScoreFile() { ReplaceFile(); }

// Another game in the same folder may save at the same moment: under the lock, what it saved is read before the
// comparison, so a better score it stored is never replaced by a worse one.
bool RecordScoreIfBest(std::int32_t score, const char* name) {
    RecordLock lock = {-1};
    const LockOutcome outcome = TakeRecordLock(kLockName, kLockWaitMilliseconds, lock);
    if (outcome == LockOutcome::Busy) {
        TakeIfAtLeastBest(score, name);  // as after any failed save, the record held in memory still counts
        return false;
    }
    // With the lock held no other writer is between its temporary file and its move, so every temporary file
    // of a process gone is a crashed save's.
    if (outcome == LockOutcome::Held) RemoveLeftoverTemporaries(kFileName);
    ReadHighScoreFile();
    const bool saved = TakeIfAtLeastBest(score, name) && ReplaceFile();
    if (outcome == LockOutcome::Held) ReleaseRecordLock(lock);
    return saved;
}
