// The built-in catalog: (a) load + verify + map of the bundled catalog beside the
// floor on the same bytes (SHA-256 plus a plain JSON parse), with their ratio;
// (b) one search keystroke in the library over the bundled catalog and over a
// synthetic catalog ten times its size.

#include "catalog_synthesizer.h"
#include "content_files.h"

#include "data/services/bundled_content/bundled_content_manifest_writer.h"
#include "data/stores/local_recipe_repository.h"
#include "ui/library/view_models/library_view_model.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Json = nlohmann::ordered_json;

QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/assets/content/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read the bundled %s", name);
    }
    return file.readAll();
}

const QByteArray &bundledCatalog()
{
    static const QByteArray bytes = resource("legacy_recipes.hu.json");
    return bytes;
}

const QByteArray &bundledManifest()
{
    static const QByteArray bytes = resource("legacy_recipes.hu.manifest.json");
    return bytes;
}

void floorOnce(const QByteArray &bytes)
{
    benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    benchmark::DoNotOptimize(Json::parse(bytes.constData(), bytes.constData() + bytes.size()));
}

void loadOnce(const QByteArray &catalog, const QByteArray &manifest, const BundledContentMapper &mapper)
{
    const BundledContentService service(memoryAssetLoader(catalog, manifest));
    const BundledContentPackage package = runToEnd(service.loadLegacyContentPackage());
    benchmark::DoNotOptimize(mapper.fromJson(package.catalogJson));
}

void BM_Floor_Sha256AndParse(benchmark::State &state)
{
    for (auto _ : state) {
        floorOnce(bundledCatalog());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bundledCatalog().size());
}
BENCHMARK(BM_Floor_Sha256AndParse)->Unit(benchmark::kMillisecond);

void BM_LoadVerifyMap(benchmark::State &state)
{
    const BundledContentMapper mapper;
    for (auto _ : state) {
        loadOnce(bundledCatalog(), bundledManifest(), mapper);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bundledCatalog().size());
}
BENCHMARK(BM_LoadVerifyMap)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the ratio compares like with like.
void BM_LoadVerifyMapOverFloor(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const BundledContentMapper mapper;
    Clock::duration floor{};
    Clock::duration full{};
    for (auto _ : state) {
        const auto a = Clock::now();
        floorOnce(bundledCatalog());
        const auto b = Clock::now();
        loadOnce(bundledCatalog(), bundledManifest(), mapper);
        const auto c = Clock::now();
        floor += b - a;
        full += c - b;
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / n;
    state.counters["full_ms"] = std::chrono::duration<double, std::milli>(full).count() / n;
    state.counters["ratio"] = double(full.count()) / double(floor.count());
}
BENCHMARK(BM_LoadVerifyMapOverFloor)->Unit(benchmark::kMillisecond);

// A loaded library view model over the bundled catalog scaled by `factor`.
std::unique_ptr<LibraryViewModel> loadedLibrary(int factor)
{
    QByteArray catalog = bundledCatalog();
    CatalogTotals totals;
    if (factor > 1) {
        totals = CatalogTotals{10, 117 * factor};
        const Json seed = Json::parse(catalog.constData(), catalog.constData() + catalog.size());
        const std::string text = synthesizeCatalog(seed, totals).dump(2, ' ', false);
        catalog = QByteArray(text.data(), qsizetype(text.size()));
    }
    auto repository = std::make_shared<LocalRecipeRepository>(
        BundledContentService(memoryAssetLoader(catalog, writeBundledContentManifest(catalog))),
        BundledContentMapper(totals));
    auto viewModel = std::make_unique<LibraryViewModel>(repository);
    runToEnd([](LibraryViewModel *model) -> QCoro::Task<bool> {
        co_await model->load();
        co_return true;
    }(viewModel.get()));
    if (viewModel->failure() || viewModel->totalCount() != 117 * factor) {
        qFatal("the library did not load");
    }
    return viewModel;
}

// One keystroke: the query grows or shrinks by one letter and the whole list is
// re-filtered. Arguments: catalog size factor; 0 for a narrow query, 1 for one
// that every recipe matches (the visible list as long as it gets).
void BM_SearchKeystroke(benchmark::State &state)
{
    const auto viewModel = loadedLibrary(int(state.range(0)));
    const bool allVisible = state.range(1) == 1;
    const QString queries[] = {allVisible ? QStringLiteral("a") : QStringLiteral("grillezett csirk"),
                               allVisible ? QStringLiteral("a ") : QStringLiteral("grillezett csirke")};
    int i = 0;
    for (auto _ : state) {
        viewModel->setSearchQuery(queries[i++ & 1]);
        benchmark::DoNotOptimize(viewModel->recipes().size());
    }
    state.counters["recipes"] = viewModel->totalCount();
    state.counters["visible"] = double(viewModel->recipes().size());
}
BENCHMARK(BM_SearchKeystroke)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
