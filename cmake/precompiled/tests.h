// The widget set and the test frameworks every test includes.
#include "widgets.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
