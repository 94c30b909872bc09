#pragma once

#include "ui/library/view_models/library_view_model.h"

#include <QVector>
#include <QWidget>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ArrowKeyGroup;
class Chip;
class IconButton;

// A filled input box with a floating label and a prefix pictogram, holding
// one editor (a line edit or a drop-down).
class FilterField : public QWidget
{
    Q_OBJECT
public:
    explicit FilterField(const QString &prefixIcon, QWidget *parent = nullptr);

    // Makes the box's editor inside it: made in its place, it is styled once
    // (a drop-down moved in would make its list at once).
    template<class Editor>
    Editor *makeEditor()
    {
        auto *editor = new Editor(this);
        placeEditor(editor);
        return editor;
    }

    void setLabel(const QString &label);
    // A widget at the end of the box (a clear button).
    void setTrailing(QWidget *trailing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeEditor(QWidget *editor);

    QString _prefixIcon;
    QString _label;
    QWidget *_editor = nullptr;
    QHBoxLayout *_layout = nullptr;
};

// The library's filter bar: the category chips, the search field with its
// clear button, the category drop-down, the result count and "Clear filters".
// It shows the view model's state (setState) and reports what the user does;
// it never changes the view model itself.
class LibraryFilterBar : public QWidget
{
    Q_OBJECT
public:
    // Below this width the search field and the drop-down are stacked.
    static constexpr int rowBreakpoint = 720;
    static constexpr int dropDownWidth = 320;
    // The drop-down's value for "All categories".
    static inline const QString allChaptersValue = QStringLiteral("__all_chapters__");

    explicit LibraryFilterBar(QWidget *parent = nullptr);

    // The categories offered; rebuilt only when they differ from the last ones.
    void setFilters(const QList<LibraryChapterFilter> &filters);
    void setState(const QString &query, const std::optional<QString> &selectedId, int visibleCount, int totalCount,
                  bool hasActiveFilters);

    QLineEdit *searchField() const { return _search; }
    bool isStacked() const { return width() < rowBreakpoint; }

Q_SIGNALS:
    void queryChanged(const QString &query);
    void categoryChosen(const std::optional<QString> &categoryId);
    void clearFiltersRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void fitChipStrip();
    void rebuildDropDown();

    QList<LibraryChapterFilter> _filters;
    std::optional<QString> _selectedId;
    int _visible = 0;
    int _total = 0;

    QScrollArea *_chipScroll = nullptr;
    QHBoxLayout *_chipLayout = nullptr;
    Chip *_allChip = nullptr;
    // The strip is one Tab stop; the arrow keys choose along it.
    ArrowKeyGroup *_chipKeys = nullptr;
    QVector<Chip *> _chips;
    QLineEdit *_search = nullptr;
    FilterField *_searchBox = nullptr;
    IconButton *_clearSearch = nullptr;
    QComboBox *_dropDown = nullptr;
    FilterField *_dropDownBox = nullptr;
    QLabel *_count = nullptr;
    QPushButton *_clearFilters = nullptr;
};
