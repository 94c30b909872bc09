// Every text a label shows on every screen of the whole application, with
// some of everything a person keeps, is shown as plain text: a name, a note
// or a server's message that looks like markup reads as written.

#include "whole_application.h"

#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

TEST(PlainTextLabels, EveryLabelOfEveryScreenShowsItsTextAsPlainText)
{
    WholeApplication app;
    ASSERT_TRUE(app.start());

    for (const QString &location : app.locations()) {
        SCOPED_TRACE(location.toStdString());
        ASSERT_TRUE(app.open(location));
        int texts = 0;
        for (const QLabel *label : app.window()->findChildren<QLabel *>()) {
            if (label->text().isEmpty()) {
                continue; // a picture
            }
            ++texts;
            EXPECT_EQ(label->textFormat(), Qt::PlainText)
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        EXPECT_GT(texts, 3); // the screen shows its texts
    }
    app.shutDown();
}

} // namespace
