/*
 * Checks the platform helpers against the real machine. It covers where helper programs are looked
 * for, the CPU affinity given to a child process, read back with sched_getaffinity, and the memory
 * and processor figures.
 */
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sched.h>

TEST(PlatformTest, HelperProgramsLieBesideTheRunningProgram)
{
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    // applicationDirPath needs a QCoreApplication; argc must outlive it, because Qt keeps a
    // reference to it.
    QCoreApplication app(argc, argv);
    const QFileInfo helper(Platform::HelperProgramPath("TrelvikEngine"));
    EXPECT_TRUE(helper.isAbsolute());
    EXPECT_EQ(helper.absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(helper.fileName(), "TrelvikEngine");
}

TEST(PlatformTest, ChildAffinityTakesTheLowestProcessors)
{
    QProcess child;
    // A sleeping child gives a live process whose affinity can be set and read back.
    child.start("sleep", {"5"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(Platform::SetProcessAffinity(child.processId(), 1));
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(pid_t(child.processId()), sizeof(set), &set), 0);
    EXPECT_EQ(CPU_COUNT(&set), 1);
    // A count of zero processors is refused.
    EXPECT_FALSE(Platform::SetProcessAffinity(child.processId(), 0));
    // A later, larger count widens the child again, up to what this process may use.
    const int available = Platform::AvailableProcessorCount();
    // A count above what this process may use is cut down to that number.
    ASSERT_TRUE(Platform::SetProcessAffinity(child.processId(), available + 1));
    ASSERT_EQ(sched_getaffinity(pid_t(child.processId()), sizeof(set), &set), 0);
    EXPECT_EQ(CPU_COUNT(&set), available);
    child.kill();
    child.waitForFinished();
}

TEST(PlatformTest, MachineFiguresArePlausible)
{
    EXPECT_GT(Platform::AvailableMemoryMB(), 0);
    EXPECT_GE(Platform::AvailableProcessorCount(), 1);
    EXPECT_TRUE(Platform::RunningPokerClients().isEmpty());
}
