// The interface pictures every screen relies on are in the resource bundle and
// decode into images large enough to stay crisp on high-density displays.

#include "data/services/bundled_content/bundled_content_service.h"
#include "domain/models/recipe_media_variant.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <string>

namespace {

struct BundledPicture
{
    const char *path;
    int minimumSide;
    bool square;
};

// Navigation tiles are shown at up to 38 px, collection pictograms at up to 58 px
// and the brand mark beside the library headline; twice that covers 2× screens.
constexpr BundledPicture kPictures[] = {
    {":/assets/visual/nav-discover-v2.png", 76, true},
    {":/assets/visual/nav-planner-v2.png", 76, true},
    {":/assets/visual/nav-cook-v2.png", 76, true},
    {":/assets/visual/nav-collection-v2.png", 76, true},
    {":/assets/visual/nav-settings-v2.png", 76, true},
    {":/assets/visual/collections/collection-favorites-v2.png", 116, true},
    {":/assets/visual/collections/collection-summer-v2.png", 116, true},
    {":/assets/visual/collections/collection-family-v2.png", 116, true},
    {":/assets/visual/collections/collection-friends-v2.png", 116, true},
    {":/assets/visual/collections/collection-camping-v2.png", 116, true},
    {":/assets/visual/collections/collection-spicy-v2.png", 116, true},
    {":/assets/visual/collections/collection-quick-v2.png", 116, true},
    {":/assets/visual/collections/collection-experiments-v2.png", 116, true},
    {":/assets/brand/pyrello-mark-v1.png", 96, true},
    {":/assets/visual/parchment-embers-background-v1.webp", 512, false},
    // WebP needs the image-formats plugin at run time; the library hero proves it is there.
    {":/assets/images/recipes/hamburgerek-hero.webp", 600, false},
};

class BundledPictureTest : public ::testing::TestWithParam<BundledPicture>
{
};

TEST_P(BundledPictureTest, DecodesFromTheBundle)
{
    const BundledPicture &picture = GetParam();
    QImageReader reader(QString::fromLatin1(picture.path));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << picture.path << ": " << reader.errorString().toStdString();
    EXPECT_GE(std::min(image.width(), image.height()), picture.minimumSide) << picture.path;
    if (picture.square) {
        EXPECT_EQ(image.width(), image.height()) << picture.path;
    }
}

std::string pictureName(const ::testing::TestParamInfo<BundledPicture> &info)
{
    std::string name = QString::fromLatin1(info.param.path).section('/', -1).section('.', 0, 0).toStdString();
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(InterfacePictures, BundledPictureTest, ::testing::ValuesIn(kPictures), pictureName);

// A pictogram that decodes to one flat colour would pass the checks above; the
// drawn ones mix a light glyph with a darker ground.
TEST(BundledPictures, PictogramsAreNotBlank)
{
    for (const BundledPicture &picture : kPictures) {
        if (!picture.square)
            continue;
        const QImage image = QImage(QString::fromLatin1(picture.path)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << picture.path;
        int darkest = 255 * 3;
        int lightest = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) < 200)
                    continue;
                const int sum = qRed(px) + qGreen(px) + qBlue(px);
                darkest = std::min(darkest, sum);
                lightest = std::max(lightest, sum);
            }
        }
        EXPECT_GT(lightest - darkest, 150) << picture.path;
    }
}

} // namespace

namespace {

// Every picture the shipped catalog names (recipes, chapters, categories) is in
// the bundle, decodes, and is large enough for the detail header.
TEST(BundledPictures, EveryCatalogImageKeyDecodes)
{
    QFile file(QStringLiteral(":/") + BundledContentService::catalogAssetName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject catalog = QJsonDocument::fromJson(file.readAll()).object();
    QStringList keys;
    for (const QJsonValue &category : catalog.value("categories").toArray())
        keys.append(category.toObject().value("image").toString());
    for (const QJsonValue &chapter : catalog.value("chapters").toArray()) {
        keys.append(chapter.toObject().value("image").toString());
        for (const QJsonValue &recipe : chapter.toObject().value("recipes").toArray())
            keys.append(recipe.toObject().value("image").toString());
    }
    keys.removeDuplicates();
    ASSERT_GE(keys.size(), 117 + 11);
    for (const QString &key : keys) {
        QImageReader reader(recipeImageResourcePath(key));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << key.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_GE(image.width(), 900) << key.toStdString();
    }
}

// An image key of the content package names a picture inside the bundle
// only: a key that climbs out of the pictures' folder or names an absolute
// path never reaches a file on disk.
TEST(BundledPictures, AnImageKeyNeverReachesAFileOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(outside));
    const QString climb = QStringLiteral("../../../../../../../../../..");

    for (const QString &key : {climb + outside, outside, QStringLiteral("..") + outside, QStringLiteral("./") + outside}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(QFile::exists(recipeImageResourcePath(key)));
        EXPECT_TRUE(QImageReader(recipeImageResourcePath(key)).read().isNull());
    }
    EXPECT_FALSE(QImageReader(outside).read().isNull()); // the file itself is a picture
}

// Cards and chips decode the smaller copies kept beside a picture: each must
// show that picture (not a stale drawing of it or another one), at its size.
TEST(BundledPictures, SmallCopiesShowTheirPicture)
{
    const struct {
        const char *folder;
        QSize size;
    } copies[] = {{"card", QSize(600, 400)}, {"thumb", QSize(192, 128)}};
    int compared = 0;
    QDirIterator pictures(QStringLiteral(":/assets/images/recipes"), {QStringLiteral("*.webp")}, QDir::Files);
    while (pictures.hasNext()) {
        const QString path = pictures.next();
        const QImage full = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(full.isNull()) << path.toStdString();
        for (const auto &copy : copies) {
            const QString copyPath = QStringLiteral(":/assets/images/recipes/%1/%2")
                                         .arg(QLatin1String(copy.folder), QFileInfo(path).fileName());
            if (!QFile::exists(copyPath))
                continue;
            const QImage small = QImage(copyPath).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(small.size(), copy.size) << copyPath.toStdString();
            // Compared at a size where compression noise averages out.
            const QImage a = full.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage b = small.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            double difference = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x, y);
                    difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                                  + std::abs(qBlue(p) - qBlue(q));
                }
            }
            EXPECT_LT(difference / (a.width() * a.height() * 3), 6.0) << copyPath.toStdString();
            ++compared;
        }
    }
    // Every recipe and category picture has a card copy, the categories a thumb.
    EXPECT_GE(compared, 117 + 11);
}

} // namespace
