#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// When a lazily built registration makes its object.
enum class BuildWhen {
    FirstLookup,  // the first get<I>() / find<I>() builds it
    FirstDisplay, // buildFirstDisplay() builds it, in registration order
};

class MissingRegistrationError : public StateError
{
public:
    using StateError::StateError;
};

// A typed registry of shared objects keyed by interface type.
//
// Registrations are numbered in the order they are made; a factory may only look
// up registrations made before its own. Child scopes fall back to their parent.
// dispose() runs the disposal actions of the built entries, innermost (latest)
// first. Errors name the types as the source writes them. One object can be published under several interfaces with alias<>().
class Registry
{
public:
    explicit Registry(Registry *parent = nullptr);
    ~Registry();

    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // An object built by the caller. `dispose` (optional) runs when the
    // registry is disposed, in registration order like a built lazy entry.
    template<class I>
    void value(std::shared_ptr<I> object, std::function<QCoro::Task<>(I &)> dispose = {})
    {
        Entry entry;
        entry.object = std::static_pointer_cast<void>(std::move(object));
        entry.built = true;
        entry.dispose = erase(std::move(dispose));
        add(typeid(I), std::move(entry));
    }

    // An object built by `make` on first lookup or first display; `dispose`
    // (optional) runs when the registry is disposed, only if it was built.
    template<class I>
    void lazy(BuildWhen when,
              std::function<std::shared_ptr<I>(Registry &)> make,
              std::function<QCoro::Task<>(I &)> dispose = {})
    {
        Entry entry;
        entry.when = when;
        entry.make = [make = std::move(make)](Registry &registry) {
            return std::static_pointer_cast<void>(make(registry));
        };
        entry.dispose = erase(std::move(dispose));
        add(typeid(I), std::move(entry));
    }

    // Publishes the object registered as `From` also as `To` (a base of From).
    // The alias resolves through `From` on first lookup, so both yield one object.
    template<class To, class From>
    void alias()
    {
        static_assert(std::is_base_of_v<To, From> || std::is_same_v<To, From>);
        lazy<To>(BuildWhen::FirstLookup, [](Registry &registry) {
            return std::static_pointer_cast<To>(registry.get<From>());
        });
    }

    // The object registered as I; throws MissingRegistrationError when none is.
    template<class I>
    std::shared_ptr<I> get()
    {
        auto object = findRaw(typeid(I));
        if (!object) {
            throw missing(typeid(I));
        }
        return std::static_pointer_cast<I>(object);
    }

    // Checks that each of Is is registered here or in a parent scope, building
    // nothing; throws MissingRegistrationError naming the first that is not.
    template<class... Is>
    void require() const
    {
        for (const std::type_index &type : {std::type_index(typeid(Is))...}) {
            if (!containsRaw(type)) {
                throw missing(type);
            }
        }
    }

    // The object registered as I, or null when nothing is.
    template<class I>
    std::shared_ptr<I> find()
    {
        return std::static_pointer_cast<I>(findRaw(typeid(I)));
    }

    template<class I>
    bool contains() const
    {
        return containsRaw(typeid(I));
    }

    // Builds every first-display registration not yet built, in registration order.
    void buildFirstDisplay();

    // Runs the disposal actions of the built entries, latest first, then drops
    // every object. The registry is empty afterwards.
    QCoro::Task<> dispose();

    Registry *parent() const { return _parent; }

    // The type's name as written in the source ("FavoritesViewModel").
    static QString typeName(std::type_index type);

private:
    struct Entry
    {
        std::type_index type = typeid(void);
        BuildWhen when = BuildWhen::FirstLookup;
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>(Registry &)> make;
        std::function<QCoro::Task<>(void *)> dispose;
        bool built = false;
        bool building = false;
    };

    template<class I>
    static std::function<QCoro::Task<>(void *)> erase(std::function<QCoro::Task<>(I &)> dispose)
    {
        if (!dispose) {
            return {};
        }
        return [dispose = std::move(dispose)](void *object) { return dispose(*static_cast<I *>(object)); };
    }

    static MissingRegistrationError missing(std::type_index type);
    void add(std::type_index type, Entry entry);
    std::shared_ptr<void> findRaw(std::type_index type);
    bool containsRaw(std::type_index type) const;
    std::shared_ptr<void> build(std::size_t index);

    Registry *_parent = nullptr;
    std::vector<Entry> _entries;
    std::unordered_map<std::type_index, std::size_t> _byType;
    // While a factory runs: its registration number. Lookups must lie below it.
    std::vector<std::size_t> _buildStack;
};
