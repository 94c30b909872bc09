#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

// A small map that keeps its keys in the order they were first inserted;
// setting a key that is already there replaces its value in place. Lookups
// are linear: these maps hold a handful of entries (zones, lanes, recipes).
// Two maps are equal when they hold the same entries, in any order.
template<typename K, typename V>
class InsertionOrderedMap
{
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    InsertionOrderedMap() = default;
    InsertionOrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries) {
            insert(entry.first, entry.second);
        }
    }

    void insert(const K &key, V value)
    {
        for (Entry &entry : _entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries.emplace_back(key, std::move(value));
    }

    const V *find(const K &key) const
    {
        for (const Entry &entry : _entries) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }

    bool contains(const K &key) const { return find(key) != nullptr; }
    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    const std::vector<Entry> &entries() const { return _entries; }

    bool operator==(const InsertionOrderedMap &other) const
    {
        if (_entries.size() != other._entries.size()) {
            return false;
        }
        return std::all_of(_entries.begin(), _entries.end(), [&other](const Entry &entry) {
            const V *value = other.find(entry.first);
            return value != nullptr && *value == entry.second;
        });
    }

private:
    std::vector<Entry> _entries;
};
