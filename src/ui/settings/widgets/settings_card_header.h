#pragma once

class QHBoxLayout;
class QLabel;
class QWidget;

// The header row of an account card: its mark at the top left, then the
// bold title (named `titleName`) over the muted line of text.
struct SettingsCardHeader
{
    QHBoxLayout *row = nullptr;
    QLabel *title = nullptr;
    QLabel *text = nullptr;
};

SettingsCardHeader makeSettingsCardHeader(QWidget *card, QWidget *mark, const char *titleName);
