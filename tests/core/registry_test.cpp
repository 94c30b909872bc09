/*
 * Checks a container that keeps shared objects by type, given to it either as ready values or as
 * factories it runs later. The tests register entries, look them up directly, through aliases or
 * through a child scope, and then dispose of them. Factories and disposals write to captured
 * locals, so both the number of runs and their order can be compared. Disposal is a coroutine, so
 * a test runs it to its end before it reads the log.
 */
#include "core/registry.h"

#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

namespace {

struct Reader
{
    virtual ~Reader() = default;
};
struct Writer
{
    virtual ~Writer() = default;
};
// With two polymorphic bases, the Reader and Writer parts of a Store lie at different addresses,
// so an alias has to convert the pointer and cannot just relabel it.
struct Store : Reader, Writer
{
};
struct Config
{
    int value = 0;
};
struct Service
{
    // Keeps what the factory looked up, so a test can tell which Config object it was given.
    std::shared_ptr<Config> config;
};

TEST(RegistryTest, AliasesYieldTheOneObject)
{
    Registry registry;
    int builds = 0;
    registry.lazy<Store>(BuildWhen::FirstLookup, [&](Registry &) {
        ++builds;
        return std::make_shared<Store>();
    });
    registry.alias<Reader, Store>();
    registry.alias<Writer, Store>();

    auto reader = registry.get<Reader>();
    auto writer = registry.get<Writer>();
    auto store = registry.get<Store>();

    EXPECT_EQ(reader.get(), static_cast<Reader *>(store.get()));
    EXPECT_EQ(writer.get(), static_cast<Writer *>(store.get()));
    // Three lookups under three types ran one factory: the aliases lead to the Store entry instead
    // of building their own.
    EXPECT_EQ(builds, 1);
}

TEST(RegistryTest, BuildsLazyEntriesOnceAndFirstDisplayEntriesInOrder)
{
    Registry registry;
    QStringList built;
    registry.value(std::make_shared<Config>(Config{7}));
    registry.lazy<Service>(BuildWhen::FirstDisplay, [&](Registry &r) {
        built << QStringLiteral("service");
        return std::make_shared<Service>(Service{r.get<Config>()});
    });
    registry.lazy<Store>(BuildWhen::FirstDisplay, [&](Registry &) {
        built << QStringLiteral("store");
        return std::make_shared<Store>();
    });
    registry.lazy<Reader>(BuildWhen::FirstLookup, [&](Registry &) {
        built << QStringLiteral("reader");
        return std::make_shared<Store>();
    });

    registry.buildFirstDisplay();
    // The second call must add nothing, since both entries are already built; otherwise the log
    // would hold four names.
    registry.buildFirstDisplay();

    // "reader" is missing here because its entry waits for a lookup. The first of the two lookups
    // below builds it, which brings the log to 3.
    EXPECT_EQ(built, (QStringList{QStringLiteral("service"), QStringLiteral("store")}));
    EXPECT_EQ(registry.get<Service>()->config->value, 7);
    EXPECT_EQ(registry.get<Reader>(), registry.get<Reader>());
    EXPECT_EQ(built.size(), 3);
}

TEST(RegistryTest, DisposesBuiltEntriesInnermostFirstAndValuesNever)
{
    Registry registry;
    QStringList disposed;
    // The generic parameter lets one body serve as the disposal of entries of different types. The
    // coroutine reads its captures through the closure, so the closure must outlive the running
    // task.
    const auto record = [&](const char *name) {
        return [&disposed, name](auto &) -> QCoro::Task<> {
            disposed << QString::fromLatin1(name);
            co_return;
        };
    };
    registry.value(std::make_shared<Config>());
    registry.lazy<Service>(BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<Service>(); },
                           std::function<QCoro::Task<>(Service &)>(record("service")));
    registry.lazy<Store>(BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<Store>(); },
                         std::function<QCoro::Task<>(Store &)>(record("store")));
    registry.lazy<Reader>(BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<Store>(); },
                          std::function<QCoro::Task<>(Reader &)>(record("never built")));
    // Built in the order service, store, so disposal must log store, then service. The Reader
    // entry is never looked up and its disposal must not run.
    registry.get<Service>();
    registry.get<Store>();

    runTask(registry.dispose());

    EXPECT_EQ(disposed, (QStringList{QStringLiteral("store"), QStringLiteral("service")}));
    EXPECT_EQ(registry.find<Service>(), nullptr);
}

TEST(RegistryTest, MissingLookupsAndMisuse)
{
    Registry registry;
    EXPECT_EQ(registry.find<Config>(), nullptr);
    // Absence is a null pointer from find but an exception from get.
    EXPECT_THROW(registry.get<Config>(), MissingRegistrationError);

    registry.value(std::make_shared<Config>());
    EXPECT_THROW(registry.value(std::make_shared<Config>()), StateError);

    // A factory may only look up what was registered before it.
    registry.lazy<Service>(BuildWhen::FirstLookup, [](Registry &r) {
        r.get<Store>();
        return std::make_shared<Service>();
    });
    registry.lazy<Store>(BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<Store>(); });
    // Store is registered, but after Service, so the lookup inside the factory is refused and the
    // error comes out through the outer get.
    EXPECT_THROW(registry.get<Service>(), StateError);
}

TEST(RegistryTest, ValuesWithADisposalAreDisposedInRegistrationOrder)
{
    Registry registry;
    QStringList disposed;
    // A value given a disposal takes its place in the teardown order. Config was registered before
    // the Service that uses it, so it goes last and is still there while Service is disposed.
    registry.value<Config>(std::make_shared<Config>(), [&disposed](Config &) -> QCoro::Task<> {
        disposed << QStringLiteral("config");
        co_return;
    });
    registry.lazy<Service>(
        BuildWhen::FirstLookup, [](Registry &r) { return std::make_shared<Service>(Service{r.get<Config>()}); },
        [&disposed](Service &) -> QCoro::Task<> {
            disposed << QStringLiteral("service");
            co_return;
        });
    registry.get<Service>();

    runTask(registry.dispose());

    EXPECT_EQ(disposed, (QStringList{QStringLiteral("service"), QStringLiteral("config")}));
}

// Errors name the types as the source writes them, not as the compiler mangles them.
TEST(RegistryTest, ErrorsNameTheTypesAsWritten)
{
    Registry registry;
    // Returns a marker text when nothing is thrown, so a missing error shows up as a readable
    // mismatch.
    const auto messageOf = [](const std::function<void()> &misuse) {
        try {
            misuse();
        } catch (const PyrelloError &error) {
            return error.message();
        }
        return QStringLiteral("<no error>");
    };

    EXPECT_EQ(messageOf([&] { registry.get<Config>(); }),
              QStringLiteral("nothing is registered as (anonymous namespace)::Config"));
    // Registrations count from zero, and the refused second attempt is numbered too, hence "0 and
    // 1" below.
    registry.value(std::make_shared<Config>());
    EXPECT_EQ(messageOf([&] { registry.value(std::make_shared<Config>()); }),
              QStringLiteral("(anonymous namespace)::Config is registered twice (registrations 0 and 1)"));
    EXPECT_EQ(messageOf([&] { registry.get<std::vector<QString>>(); }),
              QStringLiteral("nothing is registered as std::vector<QString, std::allocator<QString> >"));
}

TEST(RegistryTest, RequireChecksRegistrationsWithoutBuildingThem)
{
    Registry root;
    int builds = 0;
    root.lazy<Store>(BuildWhen::FirstLookup, [&builds](Registry &) {
        ++builds;
        return std::make_shared<Store>();
    });
    Registry child(&root);
    child.value(std::make_shared<Config>());

    EXPECT_NO_THROW(child.require<Config>());
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_NO_THROW((child.require<Config, Store>()));
    EXPECT_EQ(builds, 0);
    try {
        // Config is found in the child and Store in the root, so the message must name Service,
        // the one type missing from both.
        child.require<Config, Service, Store>();
        ADD_FAILURE() << "Service is not registered";
    } catch (const MissingRegistrationError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("nothing is registered as (anonymous namespace)::Service"));
    }
    // The fallback runs from child to parent and not back.
    EXPECT_THROW(root.require<Config>(), MissingRegistrationError);
}

TEST(RegistryTest, ChildScopeFallsBackToItsParent)
{
    Registry root;
    root.value(std::make_shared<Config>(Config{3}));
    Registry child(&root);
    child.lazy<Service>(BuildWhen::FirstLookup,
                        [](Registry &r) { return std::make_shared<Service>(Service{r.get<Config>()}); });

    // The factory belongs to the child, yet its lookup reaches the root; equal pointers show that
    // the Config was shared and not copied.
    EXPECT_EQ(child.get<Service>()->config, root.get<Config>());
    EXPECT_EQ(root.find<Service>(), nullptr);
}

} // namespace
