// A stand-in for the local engine whose start-up answer a test chooses through the
// environment variable TRELVIK_SCRIPTED_ENGINE:
//   "ready"   writes the status word 1, then echoes its input until the input ends;
//   "refuse"  writes the status word 0, then waits until its input ends;
//   "partial" writes half a status word, then waits until its input ends;
//   "silent"  writes nothing and waits until its input ends;
//   "exit"    ends at once.
// Waiting on the input ties its life to the test's: the pipe ends when the test closes it,
// kills the engine or dies itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void WriteStatus(std::int32_t status, std::size_t byteCount)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(status) >> (8 * i)) & 0xff);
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

} // namespace

int main()
{
    const char* behaviour = std::getenv("TRELVIK_SCRIPTED_ENGINE");
    if (!behaviour)
        return 2;
    if (std::strcmp(behaviour, "exit") == 0)
        return 0;
    if (std::strcmp(behaviour, "ready") == 0) {
        WriteStatus(1, 4);
        WaitForEndOfInput(true);
    } else if (std::strcmp(behaviour, "refuse") == 0) {
        WriteStatus(0, 4);
        WaitForEndOfInput(false);
    } else if (std::strcmp(behaviour, "partial") == 0) {
        WriteStatus(1, 2);
        WaitForEndOfInput(false);
    } else if (std::strcmp(behaviour, "silent") == 0) {
        WaitForEndOfInput(false);
    } else {
        return 2;
    }
    return 0;
}
