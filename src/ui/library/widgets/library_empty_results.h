#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the library shows when no recipe matches: the search-off icon, the
// title and the explanation, and "Clear filters" while filters are active.
class LibraryEmptyResults : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;

    explicit LibraryEmptyResults(QWidget *parent = nullptr);

    void setHasActiveFilters(bool active);

Q_SIGNALS:
    void clearFiltersRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void updateButtonIcon();

    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    QPushButton *_clear = nullptr;
};
