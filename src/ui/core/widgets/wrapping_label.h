#pragma once

#include "ui/core/themes/app_theme.h"

class QLabel;
class QWidget;

// A plain-text label that wraps, in one of the theme's text styles and tones.
QLabel *wrappingLabel(QWidget *parent, TextStyle style, TextTone tone = TextTone::Normal);
// The same label in bold.
QLabel *boldWrappingLabel(QWidget *parent, TextStyle style, TextTone tone = TextTone::Normal);
