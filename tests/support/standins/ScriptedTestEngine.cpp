// A stand-in for the local engine whose behaviour a test chooses through the environment
// variable TRELVIK_SCRIPTED_ENGINE:
//   "ready"   writes the status word 1, then echoes its input until the input ends;
//   "refuse"  writes the status word 0, then waits until its input ends;
//   "partial" writes half a status word, then waits until its input ends;
//   "silent"  writes nothing and waits until its input ends;
//   "exit"    ends at once;
//   "script"  writes the status word (1, or V when the script's first line is "status V"),
//             then plays the script in the file named by
//             TRELVIK_SCRIPTED_ENGINE_SCRIPT, appending every byte it reads to the file named
//             by TRELVIK_SCRIPTED_ENGINE_LOG, then waits until its input ends.
// Script lines, one step each:
//   request                 reads a request with a 4-byte header: session tag, header, two
//                           settings integers, the tree length and the tree
//   restore-request         the same with a restore block in place of the header
//   bare-restore-request    the same with the bare restore marker
//   preflop-request         reads the preflop engine's request: session tag, compression
//                           code, accuracy, SaveFlops, the reserved field when SaveFlops is 1,
//                           the tree length and the tree
//   sleep MS                waits MS milliseconds
//   answer                  reads one 12-byte answer
//   message CODE A B        writes one 12-byte message
//   word V                  writes one i32
//   bytes N                 writes the first N bytes of a message {0, 0, 0}
//   file PATH               writes the bytes of a file
//   exit                    ends at once
// Waiting on the input ties its life to the test's: the pipe ends when the test closes it,
// kills the engine or dies itself.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int32_t kRestoreMarker = -2;
constexpr std::size_t kRestoreRowSize = 8 + 4 * 1326;
constexpr std::size_t kPreflopReservedSize = 255;

FILE* inputLog = nullptr;

void WriteI32(std::int32_t value, std::size_t byteCount = 4)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
    std::fwrite(bytes, 1, byteCount, stdout);
    std::fflush(stdout);
}

void WaitForEndOfInput(bool echo)
{
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (echo) {
            std::putchar(c);
            std::fflush(stdout);
        }
    }
}

// Reads `count` bytes into the log; false when the input ends first.
bool Read(std::size_t count, std::vector<unsigned char>* bytes = nullptr)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int c = std::getchar();
        if (c == EOF)
            return false;
        if (bytes)
            bytes->push_back(static_cast<unsigned char>(c));
        if (inputLog) {
            std::fputc(c, inputLog);
            std::fflush(inputLog);
        }
    }
    return true;
}

bool ReadI32(std::int32_t& value)
{
    std::vector<unsigned char> bytes;
    if (!Read(4, &bytes))
        return false;
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | bytes[std::size_t(i)];
    value = static_cast<std::int32_t>(word);
    return true;
}

// Settings integers, the tree length and the tree.
bool ReadSettingsAndTree()
{
    std::int32_t length = 0;
    return Read(8) && ReadI32(length) && length >= 0 && Read(std::size_t(length));
}

bool ReadPreflopRequest()
{
    std::int32_t saveFlops = 0;
    std::int32_t length = 0;
    return Read(12) && ReadI32(saveFlops) && (saveFlops != 1 || Read(kPreflopReservedSize)) && ReadI32(length)
           && length >= 0 && Read(std::size_t(length));
}

bool ReadRequest(const std::string& form)
{
    if (form == "preflop-request")
        return ReadPreflopRequest();
    if (!Read(4))
        return false;
    if (form == "request")
        return Read(4) && ReadSettingsAndTree();
    std::int32_t marker = 0;
    if (!ReadI32(marker) || marker != kRestoreMarker)
        return false;
    if (form == "restore-request") {
        std::int32_t rowCount = 0;
        if (!Read(8) || !ReadI32(rowCount) || rowCount < 0 || !Read(std::size_t(rowCount) * kRestoreRowSize))
            return false;
    }
    return ReadSettingsAndTree();
}

void WriteFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// False when the script ends the engine.
bool PlayStep(const std::string& line)
{
    std::istringstream in(line);
    std::string step;
    in >> step;
    if (step == "request" || step == "restore-request" || step == "bare-restore-request"
        || step == "preflop-request")
        return ReadRequest(step);
    if (step == "answer")
        return Read(12);
    if (step == "message") {
        std::int32_t code = 0, a = 0, b = 0;
        in >> code >> a >> b;
        WriteI32(code);
        WriteI32(a);
        WriteI32(b);
    } else if (step == "word") {
        std::int32_t value = 0;
        in >> value;
        WriteI32(value);
    } else if (step == "bytes") {
        std::size_t count = 0;
        in >> count;
        const std::vector<char> zeros(count, 0);
        std::fwrite(zeros.data(), 1, count, stdout);
        std::fflush(stdout);
    } else if (step == "file") {
        std::string path;
        std::getline(in >> std::ws, path);
        WriteFile(path);
    } else if (step == "sleep") {
        int ms = 0;
        in >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (step == "exit") {
        return false;
    }
    return true;
}

int PlayScript()
{
    const char* scriptPath = std::getenv("TRELVIK_SCRIPTED_ENGINE_SCRIPT");
    const char* logPath = std::getenv("TRELVIK_SCRIPTED_ENGINE_LOG");
    if (!scriptPath || !logPath)
        return 2;
    inputLog = std::fopen(logPath, "ab");
    std::ifstream script(scriptPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(script, line);)
        lines.push_back(line);
    std::int32_t status = 1;
    std::size_t first = 0;
    if (!lines.empty() && lines.front().rfind("status ", 0) == 0) {
        status = std::atoi(lines.front().c_str() + 7);
        first = 1;
    }
    WriteI32(status);
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!PlayStep(lines[i]))
            return 0;
    }
    WaitForEndOfInput(false);
    return 0;
}

} // namespace

int main()
{
    const char* behaviour = std::getenv("TRELVIK_SCRIPTED_ENGINE");
    if (!behaviour)
        return 2;
    if (std::strcmp(behaviour, "script") == 0)
        return PlayScript();
    if (std::strcmp(behaviour, "exit") == 0)
        return 0;
    if (std::strcmp(behaviour, "ready") == 0) {
        WriteI32(1);
        WaitForEndOfInput(true);
    } else if (std::strcmp(behaviour, "refuse") == 0) {
        WriteI32(0);
        WaitForEndOfInput(false);
    } else if (std::strcmp(behaviour, "partial") == 0) {
        WriteI32(1, 2);
        WaitForEndOfInput(false);
    } else if (std::strcmp(behaviour, "silent") == 0) {
        WaitForEndOfInput(false);
    } else {
        return 2;
    }
    return 0;
}
