#pragma once

#include "ui/core/themes/app_theme.h"

#include <QWidget>

class ClampedLabel;
class QLabel;
class QPushButton;

// The app bar of a page pushed above the shell: the back arrow (pops, or goes
// to `fallbackLocation`) and the title on one line, cut with an ellipsis.
//
// Keys: `key` + "-app-bar" (the bar), "-back", "-title".
class ScreenAppBar : public QWidget
{
    Q_OBJECT
public:
    ScreenAppBar(const QString &key, const QString &fallbackLocation, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    ClampedLabel *title() const { return _title; }

private:
    ClampedLabel *_title = nullptr;
};

// A message that stands in for a page's content: a pictogram, a bold title,
// a muted text and one action, centred in a column at most `maxWidth` wide
// with twice the room below as above.
//
// Keys: `key` (the panel) and `key` + "-action".
class MessagePanel : public QWidget
{
    Q_OBJECT
public:
    MessagePanel(const QString &key, QWidget *pictogram, TextStyle titleStyle, int maxWidth,
                 QWidget *parent = nullptr);

    QLabel *title() const { return _title; }
    QLabel *text() const { return _text; }
    QPushButton *action() const { return _action; }

private:
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QPushButton *_action = nullptr;
};
