#include "fuzz_target.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const QString fuzzFolder = QStringLiteral(PYRELLO_SOURCE_DIR "/tests/fuzz");

// Every file of corpus/<target>/ and regressions/<target>/, by name.
QStringList inputsOf(const std::string &target)
{
    QStringList files;
    for (const char *kind : {"corpus", "regressions"}) {
        const QDir folder(fuzzFolder + QLatin1Char('/') + QLatin1String(kind) + QLatin1Char('/')
                          + QString::fromStdString(target));
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            files.append(folder.filePath(name));
        }
    }
    return files;
}

class FuzzReplay : public testing::TestWithParam<std::string>
{
};

// Each harness runs over its seeds and over every input a fuzz run once
// crashed it with: a harness fails (aborts, or lets an undocumented exception
// out) exactly where the fuzz target would.
TEST_P(FuzzReplay, RunsEverySeedAndKeptFinding)
{
    const FuzzHarness harness = fuzzHarnesses().at(GetParam());
    const QStringList inputs = inputsOf(GetParam());
    ASSERT_FALSE(inputs.isEmpty()) << "no seed corpus for " << GetParam();
    for (const QString &path : inputs) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        harness(file.readAll());
    }
}

std::vector<std::string> harnessNames()
{
    std::vector<std::string> names;
    for (const auto &[name, harness] : fuzzHarnesses()) {
        names.push_back(name);
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, testing::ValuesIn(harnessNames()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

// The corpus and regression folders name only harnesses that exist, so a
// renamed target does not leave its findings unreplayed.
TEST(FuzzReplayFolders, NameOnlyExistingHarnesses)
{
    for (const char *kind : {"corpus", "regressions"}) {
        const QDir folder(fuzzFolder + QLatin1Char('/') + QLatin1String(kind));
        for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            EXPECT_TRUE(fuzzHarnesses().contains(name.toStdString())) << kind << "/" << name.toStdString();
        }
    }
}

} // namespace
