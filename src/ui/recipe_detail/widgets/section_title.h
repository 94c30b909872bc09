#pragma once

#include "ui/core/themes/app_theme.h"

#include <QLabel>

// A plain-text title that assistive technology reads as a heading.
class SectionTitle : public QLabel
{
    Q_OBJECT
public:
    explicit SectionTitle(const QString &text, TextStyle style = TextStyle::TitleLarge, QWidget *parent = nullptr);
};
