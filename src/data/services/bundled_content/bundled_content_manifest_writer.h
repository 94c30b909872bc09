#pragma once

#include <QByteArray>

// The manifest that describes `catalogBytes`: the identity fields and counts of
// the catalog's root, its byte length and lower-case SHA-256, as indented JSON
// ending in a newline. Fails with a BundledContentException when the bytes are not
// a catalog whose root members can be read (messages as when loading).
QByteArray writeBundledContentManifest(const QByteArray &catalogBytes);
