#pragma once

#include <QByteArray>
#include <QString>

namespace bundled_content {

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits, taken with the
// processor's SHA instructions where it has them (the catalog's proof at every
// start costs a fraction of a millisecond then), else with Qt's own.
QString sha256Hex(const QByteArray &bytes);

// Whether sha256Hex uses the processor's SHA instructions on this machine.
bool hasSha256Instructions();

} // namespace bundled_content
