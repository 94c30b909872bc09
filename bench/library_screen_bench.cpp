// The library screen over the full built-in catalog (117 recipes), offscreen at
// 1280 x 800: (a) a keystroke in the search field until the grid is repainted;
// (b) the first show: building the screen with every card, loading the
// summaries and painting the first frame, with the catalog already loaded and
// from a cold repository.

#include "data/stores/local_recipe_repository.h"
#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/library/library_screen.h"
#include "ui/library/view_models/library_view_model.h"
#include "ui/motion/motion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// Measures the library screen from the user's side: a key press until the repaint, and a first
// show with or without a loaded catalog and decoded pictures. Loading and decoding finish through
// signals, so the helpers spin a local event loop until the state they ask for is reached, testing
// it again after each signal. The benchmarks build their screens through one helper and report
// their own elapsed time, which keeps preparation and teardown out of the figures. They share the
// process-wide picture cache, so those that time a first show empty it before each sample.
void waitUntilLoaded(LibraryScreen &screen)
{
    while (screen.viewModel()->isLoading()) {
        QEventLoop loop;
        QObject::connect(screen.viewModel(), &LibraryViewModel::changed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Returns at once when nothing is being decoded. The closing processEvents runs what the last
// pictures have queued for the widgets.
void waitForPictures()
{
    PictureCache &cache = PictureCache::shared();
    while (cache.isBusy()) {
        QEventLoop loop;
        QObject::connect(&cache, &PictureCache::idle, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
}

// Loading ends before the screen is shown, so the first frame already has the catalog. repaint()
// paints before it returns, where update() would only queue a paint, so a caller's timer covers
// that frame.
std::unique_ptr<LibraryScreen> shownScreen(std::shared_ptr<RecipeRepository> repository)
{
    auto screen = std::make_unique<LibraryScreen>(std::move(repository), nullptr);
    screen->resize(1280, 800);
    waitUntilLoaded(*screen);
    screen->show();
    screen->repaint();
    return screen;
}

// sendEvent delivers straight to the widget and returns once it is handled, so neither focus nor a
// window system is needed. It doesn't take ownership, which is why the events can live on the
// stack.
void sendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types "csirke" and deletes it again, one key per iteration, each followed by
// a synchronous repaint of the screen.
void BM_KeystrokeToRepaintedGrid(benchmark::State &state)
{
    auto screen = shownScreen(LocalRecipeRepository::bundled());
    // Found by object name, so a renamed field in the screen has to be renamed here too.
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("recipe-search-field"));
    waitForPictures();
    screen->repaint();
    const QString word = QStringLiteral("csirke");
    int step = 0;
    qint64 shownCards = 0;
    for (auto _ : state) {
        // Twelve steps make a cycle: positions 0 to 5 type the six letters and 6 to 11 delete
        // them, so step 12 types "c" into an empty field again.
        const int position = step % (2 * int(word.size()));
        QElapsedTimer timer;
        timer.start();
        if (position < word.size()) {
            // Works for the letters a to z only, whose key codes follow one another: "s" is 18
            // after "a" and gives Key_S.
            sendKey(field, Qt::Key_A + (word.at(position).unicode() - u'a'), word.mid(position, 1));
        } else {
            sendKey(field, Qt::Key_Backspace, QString());
        }
        screen->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        shownCards += screen->grid()->visibleCards().size();
        ++step;
    }
    state.counters["cards_shown"] = benchmark::Counter(double(shownCards) / double(state.iterations()));
    state.counters["decodes"] = PictureCache::shared().statistics().decodes;
}
BENCHMARK(BM_KeystrokeToRepaintedGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

void firstShow(benchmark::State &state, bool warmRepository)
{
    auto warm = LocalRecipeRepository::bundled();
    if (warmRepository) {
        shownScreen(warm); // loads the catalog once
    }
    for (auto _ : state) {
        PictureCache::shared().clear();
        // Fetched before the timer starts, so a cold sample covers loading the catalog but not
        // this call.
        auto repository = warmRepository ? warm : LocalRecipeRepository::bundled();
        QElapsedTimer timer;
        timer.start();
        auto screen = shownScreen(repository);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["cards"] = screen->grid()->builtCardCount();
        state.PauseTiming();
        // Lets the decodes this screen started finish, so that they don't run on into the next
        // sample. The sample's time is already set above.
        waitForPictures();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_FirstShowWithAllCards_CatalogLoaded(benchmark::State &state)
{
    firstShow(state, true);
}
BENCHMARK(BM_FirstShowWithAllCards_CatalogLoaded)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstShowWithAllCards_ColdCatalog(benchmark::State &state)
{
    firstShow(state, false);
}
BENCHMARK(BM_FirstShowWithAllCards_ColdCatalog)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pictures of the first screen arriving after the first show (decoded off
// the user-interface thread).
void BM_FirstShowUntilVisiblePicturesDecoded(benchmark::State &state)
{
    auto warm = LocalRecipeRepository::bundled();
    shownScreen(warm);
    for (auto _ : state) {
        PictureCache::shared().clear();
        QElapsedTimer timer;
        timer.start();
        auto screen = shownScreen(warm);
        // Inside the timed part here, unlike in firstShow, and followed by a repaint so that the
        // sample ends with the pictures painted.
        waitForPictures();
        screen->repaint();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShowUntilVisiblePicturesDecoded)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    motion::setEnabled(false);
    // Hungarian, the language of the typed search word "csirke" (chicken). Locale and theme are
    // set before the benchmarks build their first screen.
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    ThemeManager::instance().applyToApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
