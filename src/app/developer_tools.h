#pragma once

#include <QString>

#include <functional>

class QWidget;

// Developer aids behind hidden command-line options.
namespace developer_tools {

// Once `window` has painted and the event loop has settled, renders it into
// `file` (PNG) and calls `quit` with the exit code (1 when the file cannot be
// written).
void screenshotWhenSettled(QWidget *window, const QString &file, std::function<void(int)> quit);

// Prints "first-frame" on standard output right after `window` first paints,
// then calls `quit` with 0: the start-up benchmark times the line.
void reportFirstFrame(QWidget *window, std::function<void(int)> quit);

// Prints "first-frame" right after `window` first paints and "content" once
// the first row of the library's recipe cards has painted with its pictures
// (or their stand-ins, for pictures that cannot be shown); then calls `quit`
// with 0, unless `keepOpen`. The start-up benchmarks time the two lines.
void reportContent(QWidget *window, bool keepOpen, std::function<void(int)> quit);

} // namespace developer_tools
