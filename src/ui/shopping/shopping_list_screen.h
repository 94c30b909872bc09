#pragma once

#include "domain/models/shopping_list_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class ScreenAppBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class CardColumn;
class LocalDataNotice;
class LocalDataStatus;
class ShoppingEntryCard;
class ShoppingListRepository;
class ShoppingListViewModel;

// The shopping list ("/planner/shopping"): the grouped lines of the store, to
// check off and back on, delete one by one, delete when completed or clear
// altogether; manual items are added and edited through a small dialog from
// the floating add button. Its ShoppingListViewModel lives with the screen.
class ShoppingListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ShoppingListScreen(std::shared_ptr<ShoppingListRepository> store, QWidget *parent = nullptr);
    // With `localData` null the saved data is taken to be usable.
    ShoppingListScreen(std::shared_ptr<ShoppingListRepository> store, std::shared_ptr<LocalDataStatus> localData,
                       QWidget *parent = nullptr);
    ~ShoppingListScreen() override;

    ShoppingListViewModel *viewModel() const { return _viewModel; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *createMessageBlock(const QString &name, int markSize, QLabel *&title, QLabel *&text,
                                QPushButton *&button);
    QWidget *createListPage();
    void render();
    void renderEntries();
    void retranslate();
    void placeAddButton();
    // Scrolls the list so that `focused`, a control in it, shows clear of the
    // add button floating over the list's bottom.
    void keepClearOfAddButton(QWidget *focused);

    // Asks for a new manual item (no entry) or a new text for `entry`, then
    // adds or renames it and says how that went.
    QCoro::Task<> editItem(std::optional<ShoppingListEntry> entry);
    QCoro::Task<> confirmClearAll();
    // Runs a write and says so when it failed, while the screen still shows.
    QCoro::Task<> runOperation(QCoro::Task<bool> operation);
    void showMessage(const QString &text);

    ShoppingListViewModel *_viewModel = nullptr;
    ScreenAppBar *_appBar = nullptr;
    QStackedWidget *_body = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_error = nullptr;
    QLabel *_errorTitle = nullptr;
    QLabel *_errorText = nullptr;
    QPushButton *_retry = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_emptyTitle = nullptr;
    QLabel *_emptyText = nullptr;
    QPushButton *_browse = nullptr;
    QScrollArea *_list = nullptr;
    QLabel *_listTitle = nullptr;
    QLabel *_progress = nullptr;
    QLabel *_note = nullptr;
    CardColumn *_cards = nullptr;
    QHash<QString, ShoppingEntryCard *> _cardOfKey;
    ShoppingListEntries _shown;
    QString _busyShown; // the key whose card shows as busy, empty for none
    QPushButton *_clearChecked = nullptr;
    QPushButton *_clearAll = nullptr;
    QPushButton *_add = nullptr;
    LocalDataNotice *_localData = nullptr;
    QMetaObject::Connection _focusFollower;
};
