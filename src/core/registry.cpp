/*
 * Keeps shared objects by type and builds the lazy ones on demand. Lookups go through findRaw(),
 * which checks the registration order and then calls build(); buildFirstDisplay() calls build()
 * directly. Factories may look up other types while they run, so `_buildStack` holds the
 * registrations now being built, the innermost last.
 */
#include "core/registry.h"

#include <cxxabi.h>

#include <cstdlib>

Registry::Registry(Registry *parent)
    : _parent(parent)
{
}

Registry::~Registry() = default;

QString Registry::typeName(std::type_index type)
{
    int status = 0;
    // The returned buffer comes from malloc, hence std::free() below; freeing null is harmless.
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

MissingRegistrationError Registry::missing(std::type_index type)
{
    return MissingRegistrationError(QStringLiteral("nothing is registered as %1").arg(typeName(type)));
}

void Registry::add(std::type_index type, Entry entry)
{
    if (auto it = _byType.find(type); it != _byType.end()) {
        throw StateError(QStringLiteral("%1 is registered twice (registrations %2 and %3)")
                             .arg(typeName(type))
                             .arg(it->second)
                             .arg(_entries.size()));
    }
    entry.type = type;
    _byType.emplace(type, _entries.size());
    _entries.push_back(std::move(entry));
}

bool Registry::containsRaw(std::type_index type) const
{
    return _byType.count(type) > 0 || (_parent && _parent->containsRaw(type));
}

std::shared_ptr<void> Registry::findRaw(std::type_index type)
{
    auto it = _byType.find(type);
    if (it == _byType.end()) {
        return _parent ? _parent->findRaw(type) : nullptr;
    }
    const std::size_t index = it->second;
    // While registration 5 is being built, looking up 3 passes, but 5 or 7 throws, even if 7 is
    // already built. Numbers are compared within one registry only.
    if (!_buildStack.empty() && index >= _buildStack.back()) {
        throw StateError(QStringLiteral("registration %1 looks up %2 (registration %3), which is not below it")
                             .arg(_buildStack.back())
                             .arg(typeName(type))
                             .arg(index));
    }
    return build(index);
}

std::shared_ptr<void> Registry::build(std::size_t index)
{
    Entry &entry = _entries[index];
    if (entry.built) {
        return entry.object;
    }
    // buildFirstDisplay() comes here without the order check of findRaw(), so a factory that calls
    // it could otherwise enter itself again.
    if (entry.building) {
        throw StateError(QStringLiteral("%1 depends on itself").arg(typeName(entry.type)));
    }
    entry.building = true;
    _buildStack.push_back(index);
    std::shared_ptr<void> object;
    try {
        object = entry.make(*this);
    } catch (...) {
        _buildStack.pop_back();
        // Back to unbuilt, so the next lookup runs the factory again.
        _entries[index].building = false;
        throw;
    }
    _buildStack.pop_back();
    Entry &done = _entries[index]; // the vector does not grow while building, but stay safe
    done.building = false;
    done.object = std::move(object);
    // A null object counts as built too: the factory is not run again, and get() reports the type
    // as missing.
    done.built = true;
    return done.object;
}

void Registry::buildFirstDisplay()
{
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].when == BuildWhen::FirstDisplay && !_entries[i].built) {
            build(i);
        }
    }
}

QCoro::Task<> Registry::dispose()
{
    // Emptied before the first co_await, so a lookup made during disposal finds nothing here and
    // goes on to the parent.
    auto entries = std::move(_entries);
    _entries.clear();
    _byType.clear();
    std::exception_ptr firstError;
    // Factories look up only earlier registrations, so going backwards disposes of a user before
    // what it uses.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->built && it->dispose && it->object) {
            try {
                co_await it->dispose(it->object.get());
            } catch (...) {
                // One failing action does not stop the others; the first error is rethrown once
                // all entries are done.
                if (!firstError) {
                    firstError = std::current_exception();
                }
            }
        }
        it->object.reset();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}
