#include "core/allocator.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Kilobytes of this program's read-only mappings that are resident.
qint64 residentReadOnlyProgramKilobytes()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    const QByteArray program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toUtf8();
    qint64 total = 0;
    bool counting = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[0].contains('-')) {
            counting = fields[5] == program && !fields[1].contains('w');
        } else if (counting && fields.size() >= 2 && fields[0] == "Rss:") {
            total += fields[1].toLongLong();
        }
    }
    return total;
}

// Mappings of this process the kernel may fill with large pages (asked for
// with MADV_HUGEPAGE: "hg" among their flags).
int largePageMappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    int count = 0;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.startsWith("VmFlags:") && line.simplified().split(' ').contains("hg")) {
            ++count;
        }
    }
    return count;
}

// Resident kilobytes of this process's mappings within the 64 MiB span
// aligned to 64 MiB that holds `address`: the whole of a thread's own heap,
// however its flags split it into mappings.
qint64 residentKilobytesOfHeapAt(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    constexpr std::uintptr_t span = 64 * 1024 * 1024;
    const std::uintptr_t begin = std::uintptr_t(address) & ~(span - 1);
    qint64 total = 0;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            const QList<QByteArray> range = fields[0].split('-');
            inside = range[0].toULongLong(nullptr, 16) < begin + span && range[1].toULongLong(nullptr, 16) > begin;
        } else if (inside && fields.size() >= 2 && fields[0] == "Rss:") {
            total += fields[1].toLongLong();
        }
    }
    return total;
}

struct Shape
{
    virtual ~Shape() = default;
    virtual const char *name() const = 0;
};

struct Square : Shape
{
    const char *name() const override { return "square"; }
};

const char *const names[] = {"one", "two", "three"}; // pointers the loader relocated

TEST(ProgramFilePagesTest, LeaveTheResidentSetAndWhatRunsLaterStillWorks)
{
    const qint64 before = residentReadOnlyProgramKilobytes();
    ASSERT_GT(before, 0);

    releaseProgramFilePages();

    EXPECT_LT(residentReadOnlyProgramKilobytes(), before);
    // Code, constants, virtual tables and relocated pointers come back intact.
    const std::unique_ptr<Shape> shape = std::make_unique<Square>();
    EXPECT_STREQ(shape->name(), "square");
    EXPECT_STREQ(names[2], "three");
    EXPECT_EQ(QStringLiteral("a%1").arg(2), QStringLiteral("a2"));
}

// Fills blocks on this thread and on a start-up task's thread, settles the
// start-up memory and checks every byte.
void keepsWhatIsWrittenOnBothThreads()
{
    auto fill = [](std::vector<std::vector<unsigned char>> &blocks, unsigned char seed) {
        for (std::size_t i = 0; i < 3000; ++i) {
            blocks.emplace_back(64 + i % 4000, static_cast<unsigned char>(seed + i));
        }
    };
    auto intact = [](const std::vector<std::vector<unsigned char>> &blocks, unsigned char seed) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            for (const unsigned char byte : blocks[i]) {
                if (byte != static_cast<unsigned char>(seed + i)) {
                    return false;
                }
            }
        }
        return true;
    };
    std::vector<std::vector<unsigned char>> here;
    std::vector<std::vector<unsigned char>> there;
    std::thread task([&] {
        prepareStartUpTaskMemory(4 * 1024 * 1024);
        fill(there, 101);
    });
    fill(here, 7);
    task.join();

    settleStartUpMemory();

    EXPECT_TRUE(intact(here, 7));
    EXPECT_TRUE(intact(there, 101));
}

} // namespace

// What the program writes while its start-up memory is brought in stays as
// written, on the interface thread and on a start-up task's thread alike:
// on two CPUs (each thread brings its own memory in) and on all of them
// (helper threads do). The start's memory may come in as large pages, and
// then the thread's next blocks begin on one (small pages before it would
// each cost a fault or an address-cache miss at their first use); once
// the start settles none of it may any more, or a heap trimmed after the
// start could be gathered back into large pages and grow again.
TEST(StartUpMemoryTest, KeepsWhatIsWrittenWhileItsPagesAreBroughtIn)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
        }
    }
    const bool largePages = QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const int largeBefore = largePageMappings();
    for (const cpu_set_t *cpus : {&two, &all}) {
        SCOPED_TRACE(CPU_COUNT(cpus));
        ASSERT_EQ(sched_setaffinity(0, sizeof *cpus, cpus), 0);
        const bool prepared = prepareStartUpMemory(8 * 1024 * 1024);
        // Where this thread's next fresh block comes from: the free top of its heap.
        const std::uintptr_t nextFresh = std::uintptr_t(sbrk(0)) - mallinfo2().keepcost + 2 * sizeof(std::size_t);
        sched_setaffinity(0, sizeof all, &all);
        if (!prepared) {
            GTEST_SKIP() << "a sanitizer's own heap";
        }
        if (largePages) {
            EXPECT_GT(largePageMappings(), largeBefore);
            // The start's first blocks lie in the first large page, not in small pages before it.
            EXPECT_EQ(nextFresh % (2 * 1024 * 1024), 0u);
        }
        keepsWhatIsWrittenOnBothThreads();
        EXPECT_EQ(largePageMappings(), largeBefore);
    }
}

// A start-up task works in more memory than was brought in for it and frees
// it all before the start settles (while no heap is trimmed): once the start
// settles, the free memory of that task's heap goes back to the system, the
// free top of its heap included, as on the interface thread's heap.
TEST(StartUpMemoryTest, ATasksFreedMemoryGoesBackWhenTheStartSettles)
{
    constexpr std::size_t blockBytes = 100 * 1024; // from the heap, not mapped on its own
    constexpr int blockCount = 160;
    if (!prepareStartUpMemory(1024 * 1024)) {
        GTEST_SKIP() << "a sanitizer's own heap";
    }
    void *anchor = nullptr; // stays allocated: where the task's heap is
    qint64 before = 0;
    std::thread task([&] {
        prepareStartUpTaskMemory(1024 * 1024);
        anchor = std::malloc(64);
        before = residentKilobytesOfHeapAt(anchor);
        std::vector<void *> blocks;
        for (int i = 0; i < blockCount; ++i) {
            blocks.push_back(std::malloc(blockBytes));
            std::memset(blocks.back(), i + 1, blockBytes);
        }
        for (void *block : blocks) {
            std::free(block);
        }
    });
    task.join();
    ASSERT_GT(before, 0);
    ASSERT_GT(residentKilobytesOfHeapAt(anchor), before + 4 * 1024);

    settleStartUpMemory();

    EXPECT_LT(residentKilobytesOfHeapAt(anchor), before + 512);
    std::free(anchor);
}
