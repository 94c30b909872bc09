#pragma once

#include <QString>

class QWidget;

// Developer aids behind hidden command-line options.
namespace developer_tools {

// Once `window` has painted and the event loop has settled, renders it into
// `file` (PNG) and quits (exit code 1 when the file cannot be written).
void screenshotWhenSettled(QWidget *window, const QString &file);

// Prints "first-frame" on standard output right after `window` first paints,
// then quits: the start-up benchmark times the line.
void reportFirstFrame(QWidget *window);

} // namespace developer_tools
