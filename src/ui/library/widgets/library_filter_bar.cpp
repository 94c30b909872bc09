#include "ui/library/widgets/library_filter_bar.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/library/texts/library_texts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The chapter drop-down: its list, made when it first opens (most visits
// never open it), elides long chapter names at their end.
class ChapterDropDown : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        view()->setTextElideMode(Qt::ElideRight);
        QComboBox::showPopup();
    }
};

constexpr int fieldHeight = 56;
constexpr int prefixSize = 28;

QString resolved(const LocalizedText &text)
{
    return text.resolve(Localization::instance().locale());
}

void paintCircularPicture(QPainter &painter, const QString &path, const QRectF &rect)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QPixmap pixmap = smallPicture(path, (rect.size() * dpr).toSize());
    if (pixmap.isNull()) {
        return;
    }
    QPainterPath circle;
    circle.addEllipse(rect);
    painter.save();
    painter.setClipPath(circle, Qt::IntersectClip);
    painter.drawPixmap(rect, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

// The chip strip scrolls sideways with a sideways wheel, and with the
// ordinary wheel while Shift is held; the ordinary wheel alone goes on to the
// page, which scrolls.
class SidewaysWheel : public QObject
{
public:
    explicit SidewaysWheel(QScrollArea *area)
        : QObject(area)
        , _area(area)
    {
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.y() == 0 || delta.x() != 0 || !(wheel->modifiers() & Qt::ShiftModifier)) {
            return false;
        }
        QScrollBar *bar = _area->horizontalScrollBar();
        bar->setValue(bar->value() - delta.y() / 2);
        return true;
    }

private:
    QScrollArea *_area;
};

// The search box and the drop-down box: side by side from `breakpoint`
// wide, the drop-down `dropDownWidth` wide at the end, and one above the
// other when narrower. The arrangement follows the width the layout is given
// in the same pass, and its height for a width says which it will be, so the
// bar has its final height the first time it is placed (a switch made after
// the bar was placed would move everything below it a frame later).
class FilterFieldsLayout final : public QLayout
{
public:
    FilterFieldsLayout(int breakpoint, int dropDownWidth, int spacing)
        : _breakpoint(breakpoint)
        , _dropDownWidth(dropDownWidth)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(spacing);
    }
    ~FilterFieldsLayout() override
    {
        while (QLayoutItem *item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem *item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return width < _breakpoint ? 2 * rowHeight() + spacing() : rowHeight();
    }
    QSize minimumSize() const override { return {0, rowHeight()}; }
    QSize sizeHint() const override
    {
        int width = 0;
        for (const QLayoutItem *item : _items) {
            width += item->sizeHint().width();
        }
        return {std::max(_breakpoint, width + spacing()), rowHeight()};
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (_items.size() != 2) {
            return;
        }
        const int height = rowHeight();
        if (rect.width() < _breakpoint) {
            _items[0]->setGeometry({rect.left(), rect.top(), rect.width(), height});
            _items[1]->setGeometry({rect.left(), rect.top() + height + spacing(), rect.width(), height});
            return;
        }
        const int end = rect.left() + rect.width();
        _items[0]->setGeometry({rect.left(), rect.top(), rect.width() - _dropDownWidth - spacing(), height});
        _items[1]->setGeometry({end - _dropDownWidth, rect.top(), _dropDownWidth, height});
    }

private:
    int rowHeight() const
    {
        int height = 0;
        for (const QLayoutItem *item : _items) {
            height = std::max(height, item->sizeHint().height());
        }
        return height;
    }

    int _breakpoint;
    int _dropDownWidth;
    QList<QLayoutItem *> _items;
};

} // namespace

// --- Category chip avatars ----------------------------------------------------

namespace {

// A navigation picture in a circle: the avatar of the "all categories" chip.
class BrandAvatar : public QWidget
{
public:
    BrandAvatar(const QString &brandIcon, QWidget *parent)
        : QWidget(parent)
        , _path(BrandNavigationIcon::picturePath(brandIcon))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCircularPicture(painter, _path, QRectF(rect()));
    }

private:
    QString _path;
};

// A choice chip of the strip. `imageName` is a category picture (thumb
// size); without one, the collection pictogram stands in. `brandIcon` (a
// navigation picture name) replaces the picture altogether.
Chip *makeCategoryChip(const QString &imageName, const QString &brandIcon, QWidget *parent)
{
    auto *chip = new Chip(Chip::Kind::Choice, QString(), parent);
    if (!brandIcon.isEmpty()) {
        chip->setAvatar(new BrandAvatar(brandIcon, chip));
        return chip;
    }
    auto *avatar = new RecipeMediaImage(RecipeMediaVariantKind::Thumb, chip);
    avatar->setCircular(true);
    avatar->setImageName(imageName);
    avatar->setFallback([](QPainter &painter, const QRectF &rect) {
        paintCircularPicture(painter, BrandNavigationIcon::picturePath(QStringLiteral("collection")), rect);
    });
    chip->setAvatar(avatar);
    return chip;
}

} // namespace

// --- FilterField --------------------------------------------------------------

FilterField::FilterField(const QString &prefixIcon, QWidget *parent)
    : QWidget(parent)
    , _prefixIcon(prefixIcon)
    , _layout(new QHBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(fieldHeight);
    // The editor sits under the floating label, on the box's own fill (the
    // theme's look of an editor in a box).
    setProperty("editorInBox", true);
    _layout->setContentsMargins(12 + prefixSize + 12, 20, 8, 6);
    _layout->setSpacing(4);
}

void FilterField::placeEditor(QWidget *editor)
{
    _editor = editor;
    _layout->addWidget(editor, 1, Qt::AlignVCenter);
    editor->installEventFilter(this);
    // The box is the field a person sees: the focus the editor takes shows
    // around the whole box, not around the editor inside it.
    setFocusProxy(editor);
}

void FilterField::setLabel(const QString &label)
{
    _label = label;
    update();
}

void FilterField::setTrailing(QWidget *trailing)
{
    _layout->setContentsMargins(12 + prefixSize + 12, 20, 4, 6);
    _layout->addWidget(trailing, 0, Qt::AlignVCenter);
    // Centre the button in the whole box rather than under the label.
    trailing->setContentsMargins(0, 0, 0, 0);
}

QSize FilterField::sizeHint() const
{
    return {320, fieldHeight};
}

bool FilterField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void FilterField::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.metrics.inputRadius,
                       theme.metrics.inputRadius);
    painter.fillPath(box, c.surfaceContainerHighest);
    const bool focused = _editor->hasFocus();
    if (focused) {
        painter.setPen(QPen(c.primary, 1.5));
        painter.drawPath(box);
    }
    const QRectF prefix(12, (height() - prefixSize) / 2.0, prefixSize, prefixSize);
    const qreal dpr = devicePixelRatioF();
    const QPixmap pixmap = smallPicture(BrandNavigationIcon::picturePath(_prefixIcon), (prefix.size() * dpr).toSize());
    QPainterPath clip;
    clip.addRoundedRect(prefix, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    painter.drawPixmap(prefix, pixmap, QRectF(pixmap.rect()));
    painter.restore();

    painter.setFont(theme.font(TextStyle::LabelMedium));
    painter.setPen(focused ? c.primary : c.onSurfaceVariant);
    painter.drawText(QRectF(prefix.right() + 12, 7, width() - prefix.right() - 24, 16),
                     Qt::AlignLeft | Qt::AlignVCenter, _label);
}

// --- LibraryFilterBar ---------------------------------------------------------

LibraryFilterBar::LibraryFilterBar(QWidget *parent)
    : QWidget(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.spaceM);

    _chipScroll = new QScrollArea(this);
    _chipScroll->setObjectName(QStringLiteral("library-category-chips"));
    // The chips are the stops; Tab scrolls the strip to the one it reaches.
    _chipScroll->setFocusPolicy(Qt::NoFocus);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _chipScroll->viewport()->setAutoFillBackground(false);
    new SidewaysWheel(_chipScroll);
    auto *strip = new QWidget(_chipScroll);
    _chipLayout = new QHBoxLayout(strip);
    _chipLayout->setContentsMargins(0, 2, 0, 2);
    _chipLayout->setSpacing(m.spaceS);
    _allChip = makeCategoryChip(QString(), QStringLiteral("discover"), strip);
    _allChip->setObjectName(QStringLiteral("category-chip-all"));
    connect(_allChip, &ClickableWidget::clicked, this, [this] { Q_EMIT categoryChosen(std::nullopt); });
    _chipLayout->addWidget(_allChip);
    _chipLayout->addStretch(1);
    _chipKeys = new ArrowKeyGroup(this);
    _chipKeys->addMember(_allChip);
    _chipScroll->setWidget(strip);
    // A thin bar under the strip, only as wide as it needs to be seen.
    _chipScroll->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 6px; margin: 0px; }"
                       " QScrollBar::handle:horizontal { margin: 0px; border-radius: 3px; }"));
    _chipScroll->setFixedHeight(Chip::choiceHeight + 4 + 10);
    column->addWidget(_chipScroll);

    _searchBox = new FilterField(QStringLiteral("discover"), this);
    _searchBox->setObjectName(QStringLiteral("library-search-box"));
    _search = _searchBox->makeEditor<QLineEdit>();
    _search->setObjectName(QStringLiteral("recipe-search-field"));
    _search->setClearButtonEnabled(false);
    _clearSearch = new IconButton(KitIcon::Close, _searchBox);
    _clearSearch->setObjectName(QStringLiteral("clear-recipe-search"));
    _clearSearch->setCursor(Qt::PointingHandCursor);
    _clearSearch->hide();
    _searchBox->setTrailing(_clearSearch);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _clearSearch->setVisible(!text.isEmpty());
        Q_EMIT queryChanged(text);
    });
    connect(_clearSearch, &ClickableWidget::clicked, this, [this] {
        _search->clear();
        _search->setFocus();
    });

    _dropDownBox = new FilterField(QStringLiteral("collection"), this);
    _dropDownBox->setObjectName(QStringLiteral("library-category-box"));
    _dropDown = _dropDownBox->makeEditor<ChapterDropDown>();
    _dropDown->setObjectName(QStringLiteral("library-category-dropdown"));
    // The box gives the drop-down its width; the size policy stays Qt's own,
    // as any other makes the list at once.
    _dropDown->setMinimumContentsLength(12);
    _dropDown->setCursor(Qt::PointingHandCursor);
    connect(_dropDown, &QComboBox::activated, this, [this](int index) {
        const QString value = _dropDown->itemData(index).toString();
        Q_EMIT categoryChosen(value == allChaptersValue ? std::nullopt : std::optional<QString>(value));
    });

    auto *fields = new FilterFieldsLayout(rowBreakpoint, dropDownWidth, m.spaceM);
    fields->addWidget(_searchBox);
    fields->addWidget(_dropDownBox);
    column->addLayout(fields);

    auto *countRow = new QHBoxLayout;
    countRow->setContentsMargins(4, 0, 0, 0);
    _count = new QLabel(this);
    _count->setObjectName(QStringLiteral("library-result-count"));
    _count->setTextFormat(Qt::PlainText);
    setTextStyle(_count, TextStyle::LabelLarge);
    setTextTone(_count, TextTone::Variant);
    countRow->addWidget(_count, 1);
    _clearFilters = new QPushButton(this);
    _clearFilters->setObjectName(QStringLiteral("clear-library-filters"));
    _clearFilters->setProperty("buttonStyle", QStringLiteral("text"));
    _clearFilters->setCursor(Qt::PointingHandCursor);
    _clearFilters->hide();
    connect(_clearFilters, &QPushButton::clicked, this, [this] {
        {
            const QSignalBlocker blocker(_search);
            _search->clear();
        }
        _clearSearch->hide();
        Q_EMIT clearFiltersRequested();
    });
    countRow->addWidget(_clearFilters, 0);
    column->addLayout(countRow);

    rebuildDropDown();
    retranslate();
}

void LibraryFilterBar::setFilters(const QList<LibraryChapterFilter> &filters)
{
    const bool same = filters.size() == _filters.size() &&
                      std::equal(filters.cbegin(), filters.cend(), _filters.cbegin(),
                                 [](const LibraryChapterFilter &a, const LibraryChapterFilter &b) {
                                     return a.id == b.id && a.image == b.image;
                                 });
    _filters = filters;
    if (same) {
        retranslate();
        return;
    }
    qDeleteAll(_chips);
    _chips.clear();
    QWidget *strip = _chipScroll->widget();
    int position = 1;
    for (const LibraryChapterFilter &filter : std::as_const(_filters)) {
        Chip *chip = makeCategoryChip(filter.image, QString(), strip);
        chip->setObjectName(QStringLiteral("category-chip-") + filter.id);
        const QString id = filter.id;
        connect(chip, &ClickableWidget::clicked, this, [this, id] { Q_EMIT categoryChosen(id); });
        _chipLayout->insertWidget(position++, chip);
        // Shown now rather than on the layout's later turn, so the strip
        // is sized with every chip at once (fitChipStrip()).
        chip->show();
        _chips.append(chip);
    }
    QList<ClickableWidget *> members{_allChip};
    for (Chip *chip : std::as_const(_chips)) {
        members.append(chip);
    }
    _chipKeys->setMembers(members);
    rebuildDropDown();
    retranslate();
}

void LibraryFilterBar::setState(const QString &query, const std::optional<QString> &selectedId, int visibleCount,
                                int totalCount, bool hasActiveFilters)
{
    if (_search->text() != query) {
        const QSignalBlocker blocker(_search);
        _search->setText(query);
        _search->setCursorPosition(int(query.size()));
    }
    _clearSearch->setVisible(!query.isEmpty());
    _selectedId = selectedId;
    _allChip->setChecked(!selectedId);
    for (int i = 0; i < _chips.size(); ++i) {
        _chips[i]->setChecked(selectedId && _filters[i].id == *selectedId);
    }
    const int index = selectedId ? _dropDown->findData(*selectedId) : 0;
    if (_dropDown->currentIndex() != index) {
        const QSignalBlocker blocker(_dropDown);
        _dropDown->setCurrentIndex(std::max(0, index));
    }
    _visible = visibleCount;
    _total = totalCount;
    const QString count = texts::library::resultCount(visibleCount, totalCount);
    if (_count->text() != count) {
        _count->setText(count);
        // A live region: assistive technology hears the new count.
        QAccessibleEvent changed(_count, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    _clearFilters->setVisible(hasActiveFilters);
}

void LibraryFilterBar::rebuildDropDown()
{
    const QSignalBlocker blocker(_dropDown);
    _dropDown->clear();
    _dropDown->addItem(localized(texts::library::allCategories), allChaptersValue);
    for (const LibraryChapterFilter &filter : std::as_const(_filters)) {
        _dropDown->addItem(resolved(filter.title), filter.id);
    }
    const int index = _selectedId ? _dropDown->findData(*_selectedId) : 0;
    _dropDown->setCurrentIndex(std::max(0, index));
}

void LibraryFilterBar::retranslate()
{
    _allChip->setText(localized(texts::library::allCategories));
    for (int i = 0; i < _chips.size(); ++i) {
        _chips[i]->setText(resolved(_filters[i].title));
    }
    _dropDown->setItemText(0, localized(texts::library::allCategories));
    for (int i = 0; i < _filters.size(); ++i) {
        _dropDown->setItemText(i + 1, resolved(_filters[i].title));
    }
    _search->setPlaceholderText(localized(texts::library::searchHint));
    _search->setAccessibleName(localized(texts::library::searchLabel));
    _searchBox->setLabel(localized(texts::library::searchLabel));
    _clearSearch->setToolTip(localized(texts::library::clearSearch));
    _clearSearch->setAccessibleName(localized(texts::library::clearSearch));
    _dropDown->setAccessibleName(localized(texts::library::categoryLabel));
    _dropDownBox->setLabel(localized(texts::library::categoryLabel));
    _clearFilters->setText(localized(texts::library::clearFilters));
    _count->setText(texts::library::resultCount(_visible, _total));
    fitChipStrip();
}

void LibraryFilterBar::fitChipStrip()
{
    // The scroll area sizes the strip to its chips only on a later turn of
    // the event loop; a frame painted before it would show new or relabelled
    // chips squeezed to their pictures. Asking again sizes it now.
    _chipScroll->setWidgetResizable(true);
}

void LibraryFilterBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
