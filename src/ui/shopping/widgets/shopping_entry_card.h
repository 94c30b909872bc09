#pragma once

#include "domain/models/shopping_list_entry.h"
#include "ui/core/widgets/card_frame.h"

class ClickableWidget;
class QLabel;
class QPushButton;
class ShoppingCheckMark;

// One line of the shopping list: a round check control, the line's text
// (struck through when checked), where it came from, and its actions (edit
// on manual lines, delete on every line). The card only reports requests;
// the screen runs them.
class ShoppingEntryCard : public CardFrame
{
    Q_OBJECT
public:
    explicit ShoppingEntryCard(const ShoppingListEntry &entry, QWidget *parent = nullptr);

    const ShoppingListEntry &entry() const { return _entry; }
    void setEntry(const ShoppingListEntry &entry);
    // Disables the line's controls while its own operation runs.
    void setBusy(bool busy);
    // The line has come to stand where another stood (the next one, after a
    // line above it was removed): its controls take no press for a moment
    // (see press_guard.h).
    void holdPresses();

    // The muted line under the text for `entry`, in the current language.
    static QString sourceText(const ShoppingListEntry &entry);

Q_SIGNALS:
    void toggleRequested();
    void editRequested();
    void deleteRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ShoppingListEntry _entry;
    ClickableWidget *_check = nullptr;
    ShoppingCheckMark *_mark = nullptr;
    QLabel *_text = nullptr;
    QLabel *_source = nullptr;
    QPushButton *_edit = nullptr;
    QPushButton *_delete = nullptr;
};
