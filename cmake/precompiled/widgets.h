// The core set and the widget headers most screens include.
#include "core.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>
