#pragma once

#include <QByteArray>
#include <QResource>

#include <optional>

// The bytes of a resource stored as it is (not compressed), read in place in
// the program file without a copy; nullopt for any other resource.
std::optional<QByteArray> resourceBytesInPlace(const QResource &resource);
