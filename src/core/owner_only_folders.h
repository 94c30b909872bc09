#pragma once

#include <QString>

// Makes `folder` and every missing folder above it, each readable, writable
// and searchable by its owner alone (0700) whatever the umask; a folder that
// is there already keeps its mode. False when `folder` is not a folder at the
// end.
bool makeOwnerOnlyFolders(const QString &folder);
