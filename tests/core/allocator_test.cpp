#include "core/allocator.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
