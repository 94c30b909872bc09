/*
 * Fixture for tests of the SQLite collection repository, built on the scoped store fixture that
 * supplies the database, clock and ids. It renders the pending operations and the listed
 * collections as short strings, so a test can compare whole lists at once.
 */
#pragma once

#include "data/repositories/sqlite_recipe_collection_repository.h"

#include "data/favorites/scoped_store_test_support.h"

#include <memory>

class CollectionStoreTest : public ScopedStoreTest
{
protected:
    SqliteRecipeCollectionRepository &store()
    {
        // Created on first use and then kept, so all calls in one test work on the same
        // repository.
        if (!_store) {
            _store = std::make_unique<SqliteRecipeCollectionRepository>(database(), _clock, _ids);
        }
        return *_store;
    }

    // The queue of a scope, one "kind collection recipe/name member" entry per
    // operation in queue order (absent values left out).
    QStringList queue(const QString &scope)
    {
        QStringList entries;
        // Reads the table directly rather than through the repository, so it shows what was really
        // stored.
        for (const SqlRow &row : rows("SELECT kind, collection_id, recipe_id, name, is_member "
                                      "FROM pending_recipe_collection_operations "
                                      "WHERE account_scope = ? ORDER BY local_sequence",
                                      {scope})) {
            QStringList parts{row.text(u"kind"), shortId(row.text(u"collection_id"))};
            if (auto recipe = row.optionalText(u"recipe_id")) {
                parts << *recipe;
            }
            if (auto name = row.optionalText(u"name")) {
                parts << *name;
            }
            // The outer test asks whether a value is present, the inner one what it is: a stored
            // false gives "out", while an absent value adds nothing.
            if (auto member = row.optionalBoolean(u"is_member")) {
                parts << (*member ? QStringLiteral("in") : QStringLiteral("out"));
            }
            entries << parts.join(QLatin1Char(' '));
        }
        return entries;
    }

    // "default" for the default collection's id, the id otherwise.
    static QString shortId(const QString &collectionId)
    {
        return collectionId == kDefaultRecipeCollectionId ? QStringLiteral("default") : collectionId;
    }

    // The listed collections as "name:count" (after ensuring the default one).
    QStringList listed()
    {
        QStringList names;
        // This call can itself create the default collection, so listing may change the database.
        for (const RecipeCollection &collection : runTask(store().getCollections())) {
            names << QStringLiteral("%1:%2").arg(collection.name).arg(collection.recipeCount);
        }
        return names;
    }

    // As a member of the derived class it is destroyed before the base fixture's members it was
    // built from.
    std::unique_ptr<SqliteRecipeCollectionRepository> _store;
};

inline const QString anonymous = QStringLiteral("anonymous");
