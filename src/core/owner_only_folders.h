#pragma once

#include <QString>

// Makes `folder` and every missing folder above it, each readable, writable
// and searchable by its owner alone (0700) whatever the umask; a folder that
// is there already keeps its mode. False when `folder` is not a folder at the
// end.
bool makeOwnerOnlyFolders(const QString &folder);

// Narrows this process's umask to take every group and other bit, so that
// every file and folder it causes to be made from then on (the toolkit's
// settings, a saved picture, a library's cache) is its owner's alone,
// whatever umask it was started with; what the umask took from the owner
// stays taken. Called first in main(), for every mode of the executable, before
// any thread starts.
void keepNewFilesToOwner();
