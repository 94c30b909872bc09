#include "data/repositories/recipe_media_manifest_repository.h"
#include "data/services/media/recipe_media_controller.h"
#include "support/task_helpers.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/remote_pictures.h"
#include "ui/motion/motion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Shown = RecipeMediaImage::Shown;

const QString bundledPicture = QStringLiteral("hamburgerek-hero.webp");
const QString digest = QString(64, u'd');

QByteArray pngBytes(QColor color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What `ask` gives once the decode it started has ended.
QImage decodedIn(PictureCache &cache, const std::function<QImage()> &ask)
{
    QImage image = ask();
    while (image.isNull() && cache.isBusy()) {
        QSignalSpy(&cache, &PictureCache::idle).wait(5000);
        image = ask();
    }
    return image;
}

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG whose header announces `width` by `height` pixels and holds no pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    for (quint32 value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.append(char((value >> shift) & 0xff));
        }
    }
    chunk.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, no interlace
    const quint32 crc = crc32Of(chunk);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append("\x00\x00\x00\x0d", 4);
    png.append(chunk);
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.append(char((crc >> shift) & 0xff));
    }
    return png;
}

class FakeFetcher : public RemotePictureFetcher
{
public:
    QHash<QUrl, QByteArray> bodies;
    QList<QUrl> requested;

    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        requested.append(url);
        if (!bodies.contains(url)) {
            throw StateError(QStringLiteral("unreachable"));
        }
        co_return bodies.value(url);
    }
};

class OneManifest : public RecipeMediaManifestRepository
{
public:
    explicit OneManifest(QString json)
        : _json(std::move(json))
    {
    }
    QCoro::Task<std::optional<CachedRecipeMediaManifest>> load() override
    {
        co_return CachedRecipeMediaManifest{QString(), _json};
    }

private:
    QString _json;
};

// A manifest giving `picture` one variant per entry of `urls`.
QString manifestJson(const QString &picture, const QList<std::pair<const char *, QString>> &urls)
{
    QStringList variants;
    for (const auto &[kind, url] : urls) {
        variants.append(QStringLiteral("\"%1\": {\"url\": \"%2\", \"width\": 64, \"height\": 48, \"bytes\": 100, "
                                       "\"sha256\": \"%3\"}")
                            .arg(QLatin1String(kind), url, QString(64, u'e')));
    }
    return QStringLiteral("{\"manifestSchemaVersion\": 1, \"releaseId\": \"r1\", \"catalogSha256\": \"%1\", "
                          "\"images\": {\"%2\": {\"variants\": {%3}}}}")
        .arg(digest, picture, variants.join(u','));
}

class RecipeMediaImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PictureCache::shared().clear();
        PictureCache::shared().resetStatistics();
        root.resize(400, 300);
    }

    // Paints `image` until nothing it waits for is still running.
    static void settle(RecipeMediaImage &image)
    {
        PictureCache &cache = PictureCache::shared();
        for (int round = 0; round < 6; ++round) {
            image.grab();
            QCoreApplication::processEvents();
            while (cache.isBusy()) {
                QSignalSpy(&cache, &PictureCache::idle).wait(5000);
            }
            QCoreApplication::processEvents();
        }
        image.grab();
    }

    // A scope over `root` whose controller will hold `json`; initialised
    // unless `initialize` is false.
    RecipeMediaController *scopeWith(const QString &json, bool initialize = true)
    {
        auto *controller = new RecipeMediaController(
            std::make_shared<OneManifest>(json), []() -> QCoro::Task<QString> { co_return digest; }, &root);
        auto *remote = new RemotePictures(fetcher, &root);
        new RecipeMediaScope(controller, remote, &root);
        if (initialize) {
            runTask(controller->initialize());
            EXPECT_TRUE(controller->hasManifest());
        }
        return controller;
    }

    RecipeMediaImage *image(const QString &name, RecipeMediaVariantKind kind = RecipeMediaVariantKind::Card)
    {
        auto *view = new RecipeMediaImage(kind, &root);
        view->setGeometry(0, 0, 200, 120);
        view->setImageName(name);
        return view;
    }

    QWidget root;
    std::shared_ptr<FakeFetcher> fetcher = std::make_shared<FakeFetcher>();
};

TEST_F(RecipeMediaImageTest, WithoutANameShowsTheFallbackAndAsksForNothing)
{
    RecipeMediaImage *bare = image(QString());
    RecipeMediaImage *withFallback = image(QString());
    withFallback->setFallback([](QPainter &, const QRectF &) {});
    const int requests = PictureCache::shared().statistics().requests;

    settle(*bare);
    settle(*withFallback);

    EXPECT_EQ(bare->shown(), Shown::Nothing);
    EXPECT_EQ(withFallback->shown(), Shown::Fallback);
    EXPECT_EQ(PictureCache::shared().statistics().requests, requests);
}

TEST_F(RecipeMediaImageTest, ShowsTheBundledPictureWithoutAScopeAndTheFallbackForAMissingOne)
{
    RecipeMediaImage *bundled = image(bundledPicture);
    RecipeMediaImage *missing = image(QStringLiteral("nincs-ilyen-kep.webp"));
    missing->setFallback([](QPainter &, const QRectF &) {});

    settle(*bundled);
    settle(*missing);

    EXPECT_EQ(bundled->shown(), Shown::Asset);
    EXPECT_FALSE(bundled->remoteUrl());
    EXPECT_EQ(missing->shown(), Shown::Fallback);
}

TEST_F(RecipeMediaImageTest, SwitchesToTheRemoteVariantOfItsKindOnceTheManifestArrives)
{
    const QUrl card(QStringLiteral("https://media.example/hero-card.png"));
    fetcher->bodies.insert(card, pngBytes(Qt::red));
    RecipeMediaController *controller = scopeWith(manifestJson(bundledPicture, {{"card", card.toString()}}), false);
    RecipeMediaImage *cardView = image(bundledPicture, RecipeMediaVariantKind::Card);
    RecipeMediaImage *thumbView = image(bundledPicture, RecipeMediaVariantKind::Thumb);
    settle(*cardView);
    ASSERT_EQ(cardView->shown(), Shown::Asset);

    runTask(controller->initialize());
    settle(*cardView);
    settle(*thumbView);

    EXPECT_EQ(cardView->shown(), Shown::Remote);
    EXPECT_EQ(cardView->remoteUrl(), card);
    EXPECT_EQ(thumbView->shown(), Shown::Asset); // no thumb variant
    EXPECT_EQ(fetcher->requested, QList<QUrl>{card});
}

TEST_F(RecipeMediaImageTest, KeepsTheBundledPictureWhenTheRemoteOneCannotBeUsed)
{
    const QUrl unreachable(QStringLiteral("https://media.example/gone.png"));
    const QUrl notAPicture(QStringLiteral("https://media.example/page.png"));
    const QUrl huge(QStringLiteral("https://media.example/huge.png"));
    fetcher->bodies.insert(notAPicture, QByteArray("<html>not a picture</html>"));
    fetcher->bodies.insert(huge, pngHeaderOnly(60000, 60000)); // past the image allocation limit

    const struct
    {
        const char *kind;
        QUrl url;
        RecipeMediaVariantKind variant;
    } cases[] = {
        {"card", unreachable, RecipeMediaVariantKind::Card},
        {"thumb", notAPicture, RecipeMediaVariantKind::Thumb},
        {"hero", huge, RecipeMediaVariantKind::Hero},
    };
    QList<std::pair<const char *, QString>> variants;
    for (const auto &c : cases) {
        variants.append({c.kind, c.url.toString()});
    }
    scopeWith(manifestJson(bundledPicture, variants));
    for (const auto &c : cases) {
        RecipeMediaImage *view = image(bundledPicture, c.variant);
        settle(*view);
        EXPECT_EQ(view->remoteUrl(), c.url) << c.kind;
        EXPECT_EQ(view->shown(), Shown::Asset) << c.kind;
    }
}

TEST_F(RecipeMediaImageTest, FetchesNothingButHttps)
{
    const QUrl loopback(QStringLiteral("http://127.0.0.1:8089/local.png"));
    fetcher->bodies.insert(loopback, pngBytes(Qt::blue));
    scopeWith(manifestJson(bundledPicture, {{"card", loopback.toString()}}));
    RecipeMediaImage *view = image(bundledPicture);

    settle(*view);

    EXPECT_EQ(view->remoteUrl(), loopback); // the manifest accepts it
    EXPECT_EQ(view->shown(), Shown::Asset);
    EXPECT_TRUE(fetcher->requested.isEmpty());
}

TEST_F(RecipeMediaImageTest, DecodesOncePerSizeForEveryViewAndRepaint)
{
    RecipeMediaImage *first = image(bundledPicture);
    RecipeMediaImage *second = image(bundledPicture);
    settle(*first);
    settle(*second);
    const int decodes = PictureCache::shared().statistics().decodes;

    for (int i = 0; i < 3; ++i) {
        first->hide();
        first->show();
        settle(*first);
    }
    second->resize(210, 125); // the same size bucket
    settle(*second);
    EXPECT_EQ(PictureCache::shared().statistics().decodes, decodes);
    EXPECT_EQ(decodes, 1);

    second->resize(600, 400);
    settle(*second);
    EXPECT_EQ(PictureCache::shared().statistics().decodes, decodes + 1);
    EXPECT_EQ(second->shown(), Shown::Asset);
}

TEST_F(RecipeMediaImageTest, ASizeThatPassesWhileDecodingAsksForNoDecodeOfItsOwn)
{
    RecipeMediaImage *view = image(bundledPicture, RecipeMediaVariantKind::Hero);
    view->grab(); // asks for 200 x 120
    view->resize(200, 60);
    view->grab(); // a layout passing through, while the first size decodes
    view->resize(200, 120);
    settle(*view);

    EXPECT_EQ(PictureCache::shared().statistics().decodes, 1);
    EXPECT_EQ(view->shown(), Shown::Asset);
}

TEST_F(RecipeMediaImageTest, AViewThatKeepsOnlyItsRenderingLeavesNothingInTheCache)
{
    RecipeMediaImage *view = image(bundledPicture, RecipeMediaVariantKind::Hero);
    view->setKeepsDecodedPicture(false);
    settle(*view);
    const QImage shown = view->grab().toImage();
    ASSERT_EQ(view->shown(), Shown::Asset);
    const int decodes = PictureCache::shared().statistics().decodes;

    // Repainting at its size uses the rendering; another view decodes anew.
    view->update();
    settle(*view);
    EXPECT_EQ(view->grab().toImage(), shown);
    EXPECT_EQ(PictureCache::shared().statistics().decodes, decodes);
    RecipeMediaImage *other = image(bundledPicture, RecipeMediaVariantKind::Hero);
    settle(*other);
    EXPECT_EQ(PictureCache::shared().statistics().decodes, decodes + 1);
}

// An opaque picture is kept without its shape and takes it when painted; one
// with transparency keeps that transparency. Either way the rounded corners
// show what lies beneath, and the picture shows inside them.
TEST_F(RecipeMediaImageTest, KeepsItsShapeAndTransparencyOverWhatLiesBeneath)
{
    const QUrl translucent(QStringLiteral("https://media.example/hero-card.png"));
    QImage halfRed(64, 48, QImage::Format_ARGB32);
    halfRed.fill(QColor(255, 0, 0, 128));
    QByteArray halfRedPng;
    QBuffer buffer(&halfRedPng);
    buffer.open(QIODevice::WriteOnly);
    halfRed.save(&buffer, "PNG");
    fetcher->bodies.insert(translucent, halfRedPng);
    scopeWith(manifestJson(bundledPicture, {{"card", translucent.toString()}}));
    RecipeMediaImage *remote = image(bundledPicture, RecipeMediaVariantKind::Card);
    RecipeMediaImage *bundled = image(bundledPicture, RecipeMediaVariantKind::Hero);
    const QColor beneath(0, 0, 255);

    for (RecipeMediaImage *view : {remote, bundled}) {
        view->setCornerRadii(24, 24, 24, 24);
        settle(*view);
        QImage painted(view->size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(beneath);
        view->QWidget::render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);

        const QColor corner = painted.pixelColor(1, 1);
        const QColor centre = painted.pixelColor(view->width() / 2, view->height() / 2);
        EXPECT_EQ(corner, beneath);
        if (view == remote) {
            ASSERT_EQ(view->shown(), Shown::Remote);
            EXPECT_NEAR(centre.red(), 128, 2);  // half the red…
            EXPECT_NEAR(centre.blue(), 127, 2); // …over half of what lies beneath
        } else {
            ASSERT_EQ(view->shown(), Shown::Asset);
            EXPECT_LT(centre.blue(), 200);
        }
    }
}

TEST_F(RecipeMediaImageTest, APictureThatArrivesFadesInOverTheLoadingToneAndADecodedOneShowsAtOnce)
{
    const bool motionWas = motion::enabled();
    motion::setEnabled(true);
    root.show();
    const QColor loadingTone = appTheme().colors.surfaceContainerHighest;
    const auto centre = [](RecipeMediaImage *view) {
        return view->grab().toImage().pixelColor(view->width() / 2, view->height() / 2);
    };

    RecipeMediaImage *first = image(bundledPicture);
    first->show();
    EXPECT_EQ(centre(first), loadingTone);
    ASSERT_EQ(first->shown(), Shown::Loading);
    // Later than a picture that simply shows when it follows its box at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    while (PictureCache::shared().isBusy()) {
        QSignalSpy(&PictureCache::shared(), &PictureCache::idle).wait(5000);
    }
    QCoreApplication::processEvents();
    // The paint that takes the picture starts it (nearly) transparent over
    // the tone, and it ends fully shown.
    const QColor atArrival = centre(first);
    EXPECT_EQ(first->shown(), Shown::Asset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isFadingIn(); }));
    const QColor arrived = centre(first);
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_GT(distance(arrived, loadingTone), 60);
    EXPECT_LT(distance(atArrival, loadingTone), distance(atArrival, arrived));

    // A view of a picture already decoded at its size never shows the tone.
    RecipeMediaImage *second = image(bundledPicture);
    second->show();
    EXPECT_EQ(centre(second), arrived);
    motion::setEnabled(motionWas);
}

} // namespace

// The first frame's pictures decode on a helper thread; painting then reads
// those decodes instead of decoding again, until the start has settled: then
// they go, and a picture asked for later is decoded again, whole, and not kept.
TEST(SmallPictures, ThoseDecodedAheadOnAnotherThreadAreTheOnesReadLaterUntilLetGo)
{
    const QString path = BrandNavigationIcon::picturePath(QStringLiteral("planner"));
    std::thread helper([&path] { decodeSmallPictures({path}); });
    helper.join();

    const QImage first = keptSmallPicture(path);
    ASSERT_EQ(first.size(), QSize(128, 128));
    EXPECT_EQ(keptSmallPicture(path).cacheKey(), first.cacheKey()); // the same decode
    EXPECT_TRUE(keptSmallPicture(QStringLiteral(":/assets/visual/missing.png")).isNull());

    releaseKeptSmallPictures();
    const QImage again = keptSmallPicture(path);
    EXPECT_NE(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(again, first);
    EXPECT_NE(keptSmallPicture(path).cacheKey(), again.cacheKey()); // decoded again, not kept
    decodeSmallPictures({path});
    EXPECT_NE(keptSmallPicture(path).cacheKey(), again.cacheKey());
}

// A picture decodes to no more pixels than its size bucket shows, whatever
// the source's proportions, and a source of the bundle, a file and downloaded
// bytes decode alike; forget() drops every size of one source.
TEST(PictureCacheDecoding, DecodesToTheBucketItIsShownInAndForgetsOnRequest)
{
    PictureCache cache;
    auto decoded = [&cache](const std::function<QImage()> &ask) { return decodedIn(cache, ask); };
    const QString bundled = recipeImageResourcePath(bundledPicture); // 1200 x 800
    const QByteArray bytes = pngBytes(Qt::green);                      // 64 x 48

    const struct
    {
        QSize box;
        QSize expected;
    } cases[] = {
        {QSize(200, 120), QSize(224, 128)}, // wider than the source: its top and bottom go
        {QSize(100, 300), QSize(128, 320)}, // taller: its sides go
        {QSize(940, 300), QSize(960, 320)},
    };
    for (const auto &c : cases) {
        const QImage image = decoded([&] { return cache.picture(bundled, c.box, &cache, [] {}); });
        EXPECT_EQ(image.size(), c.expected) << c.box.width() << "x" << c.box.height();
    }
    // Never scaled up: a small source keeps its pixels, cut to the box's proportions.
    const QImage small = decoded([&] { return cache.pictureFromBytes(QStringLiteral("green"), bytes, QSize(96, 96), &cache, [] {}); });
    EXPECT_EQ(small.size(), QSize(48, 48));

    const int decodes = cache.statistics().decodes;
    cache.forget(bundled);
    decoded([&] { return cache.picture(bundled, QSize(200, 120), &cache, [] {}); });
    decoded([&] { return cache.pictureFromBytes(QStringLiteral("green"), bytes, QSize(96, 96), &cache, [] {}); });
    EXPECT_EQ(cache.statistics().decodes, decodes + 1); // the bundled one again, the bytes still kept
}

// A card picture decoded whole before its box is known is cut for the box it
// is asked for into the very pixels of one decoded for that box, and is taken
// once.
TEST(PictureCacheDecoding, APictureDecodedAheadGivesThePixelsOfOneDecodedForItsBox)
{
    // A recipe's picture, which has a card-sized copy.
    const QString bundled = recipeImageResourcePath(QStringLiteral("alap-sos-le-szarnyashoz-es-serteshez.webp"));
    for (const QSize box : {QSize(288, 160), QSize(128, 320)}) {
        const QSize bucket = PictureCache::bucketOf(box);
        const QImage usual = PictureCache::decodeNow(bundled, bucket);
        PictureCache::decodeAhead({bundled});
        ASSERT_EQ(PictureCache::decodedAheadCount(), 1);

        const QImage ahead = PictureCache::decodeNow(bundled, bucket);

        EXPECT_EQ(PictureCache::decodedAheadCount(), 0);
        ASSERT_FALSE(ahead.isNull());
        EXPECT_EQ(ahead.format(), usual.format());
        EXPECT_TRUE(ahead == usual) << box.width() << "x" << box.height();
    }
}

// A card whose picture has already been decoded ahead gets it in the very
// paint that asks, cut for its box, with no decode of its own and no waiting
// for a later frame.
TEST(PictureCacheDecoding, APictureDecodedAheadThatHasEndedIsGivenAtOnce)
{
    PictureCache &cache = PictureCache::shared();
    cache.clear();
    const QString bundled = recipeImageResourcePath(QStringLiteral("alap-sos-le-szarnyashoz-es-serteshez.webp"));
    const QSize box(288, 160);
    const QImage usual = PictureCache::decodeNow(bundled, PictureCache::bucketOf(box));
    PictureCache::decodeAhead({bundled});
    QThreadPool::globalInstance()->waitForDone();
    const int decodes = cache.statistics().decodes;

    bool called = false;
    const QImage shown = cache.picture(bundled, box, &cache, [&called] { called = true; });

    EXPECT_TRUE(shown == usual);
    EXPECT_EQ(cache.statistics().decodes, decodes);
    EXPECT_EQ(PictureCache::decodedAheadCount(), 0);
    EXPECT_FALSE(cache.isBusy());
    EXPECT_TRUE(cache.picture(bundled, box, &cache, [] {}) == usual); // kept for the next paint
    QCoreApplication::processEvents();
    EXPECT_FALSE(called); // nothing left to announce
}

// A card whose picture is still decoding ahead when it asks gets it once that
// decode ends, while every decoder of the cache is busy with longer work (a
// hero, the parchment): from a paint that asks after the end without waiting
// for a later turn, and told to anyone who asked meanwhile.
TEST(PictureCacheDecoding, APictureStillDecodingAheadIsNotQueuedBehindTheDecoders)
{
    PictureCache cache;
    const QString bundled = recipeImageResourcePath(QStringLiteral("alap-sos-le-szarnyashoz-es-serteshez.webp"));
    const QSize box(288, 160);
    const QImage usual = PictureCache::decodeNow(bundled, PictureCache::bucketOf(box));

    // Every decoder of the cache held by work of its own.
    QSemaphore decodersFree;
    const int decoders = QThread::idealThreadCount();
    for (int i = 0; i < decoders; ++i) {
        cache.produce([&decodersFree] {
            decodersFree.acquire();
            return QImage();
        }, &cache, [](const QImage &) {});
    }
    // The decode ahead waits for its thread until the card has asked.
    QThreadPool &aheadPool = *QThreadPool::globalInstance();
    const int aheadThreads = aheadPool.maxThreadCount();
    aheadPool.setMaxThreadCount(1);
    QSemaphore aheadFree;
    aheadPool.start([&aheadFree] { aheadFree.acquire(); });
    PictureCache::decodeAhead({bundled});

    bool told = false;
    EXPECT_TRUE(cache.picture(bundled, box, &cache, [&told] { told = true; }).isNull());
    aheadFree.release();
    aheadPool.waitForDone(); // the decode ahead has ended; no event has been handled since

    EXPECT_TRUE(cache.picture(bundled, box, &cache, [] {}) == usual);
    EXPECT_TRUE(told);
    EXPECT_EQ(PictureCache::decodedAheadCount(), 0);
    QCoreApplication::processEvents(); // the end of the decode ahead, arriving late, changes nothing
    EXPECT_TRUE(cache.picture(bundled, box, &cache, [] {}) == usual);

    decodersFree.release(decoders);
    aheadPool.setMaxThreadCount(aheadThreads);
    EXPECT_TRUE(QTest::qWaitFor([&cache] { return !cache.isBusy(); }, 5000));
}

// The decodes whose users have all left the screen leave the cache a while
// after the last of them is hidden; a decode a shown widget still uses, or one
// no widget asked for (a prefetch), stays. One asked for again comes back with
// the very same pixels.
TEST(PictureCacheUsers, DecodesNoShownWidgetUsesLeaveAndComeBackTheSame)
{
    PictureCache cache;
    auto decoded = [&cache](const std::function<QImage()> &ask) { return decodedIn(cache, ask); };
    const QSize box(200, 120);
    const QString bundled = recipeImageResourcePath(bundledPicture);

    // Two pages of a window; the second one is left, and a third page is closed.
    QStackedWidget window;
    auto *stays = new QWidget;
    auto *left = new QWidget;
    auto *closed = new QWidget;
    for (QWidget *page : {stays, left, closed}) {
        window.addWidget(page);
    }
    window.setCurrentWidget(left);
    QWidget notShownYet;
    auto userOn = [](QWidget *page) {
        auto *user = new QWidget(page);
        user->show();
        return user;
    };
    window.show();

    enum class Users { OnTheLeftPage, OnBothPages, OnTheClosedPage, OnTheShownPage, FilteredOutOnTheShownPage, InAWindowNotShownYet, None };
    const struct
    {
        const char *source;
        Users users;
        bool kept;
    } cases[] = {
        {"left", Users::OnTheLeftPage, false},
        {"both", Users::OnBothPages, true},
        {"closed", Users::OnTheClosedPage, false},
        {"shown", Users::OnTheShownPage, true},
        {"filtered", Users::FilteredOutOnTheShownPage, true},
        {"unshown", Users::InAWindowNotShownYet, true},
        {"prefetched", Users::None, true},
    };
    QImage first;
    for (const auto &c : cases) {
        const QString source = c.users == Users::OnTheLeftPage ? bundled : QString::fromLatin1(c.source);
        auto ask = [&](QObject *user) {
            return decoded([&] {
                return source == bundled ? cache.picture(source, box, user, [] {})
                                         : cache.pictureFromBytes(source, pngBytes(Qt::red), box, user, [] {});
            });
        };
        QImage image;
        switch (c.users) {
        case Users::OnTheLeftPage: image = first = ask(userOn(left)); break;
        case Users::OnBothPages:
            ask(userOn(left));
            image = ask(userOn(stays));
            break;
        case Users::OnTheClosedPage: image = ask(userOn(closed)); break;
        case Users::OnTheShownPage: image = ask(userOn(stays)); break;
        case Users::InAWindowNotShownYet: image = ask(userOn(&notShownYet)); break;
        case Users::FilteredOutOnTheShownPage: {
            QWidget *user = userOn(stays);
            image = ask(user);
            user->hide();
            break;
        }
        case Users::None: image = ask(&cache); break;
        }
        ASSERT_FALSE(image.isNull()) << c.source;
    }

    window.setCurrentWidget(stays);
    delete closed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.holds(bundled, box); }, 10 * PictureCache::hiddenUsersSweepMs));
    for (const auto &c : cases) {
        const QString source = c.users == Users::OnTheLeftPage ? bundled : QString::fromLatin1(c.source);
        EXPECT_EQ(cache.holds(source, box), c.kept) << c.source;
    }

    window.setCurrentWidget(left);
    const int decodes = cache.statistics().decodes;
    const QImage again = decoded([&] { return cache.picture(bundled, box, left->children().first(), [] {}); });
    EXPECT_EQ(cache.statistics().decodes, decodes + 1);
    EXPECT_TRUE(again == first);
}
