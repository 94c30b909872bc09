/*
 * Builds a settings card that shows a content package's metadata as labelled, selectable values,
 * with a loading view and an error view beside them. The view model's changed signal leads to
 * showViewModel(), which decides from the load state what is visible and fills the fields. The
 * loading and error views are made on demand, so code that touches them first checks for null. A
 * resize goes to arrangeFields(), a language change to retranslate(). The field list, the values
 * and the labels are matched by index alone and must keep one order.
 */
#include "ui/settings/widgets/content_package_settings_card.h"

#include "core/async.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/icon_badge.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/settings/texts/content_package_texts.h"
#include "ui/settings/view_models/content_package_view_model.h"
#include "ui/settings/widgets/selectable_value_text.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int badgeSize = 44;
constexpr qreal badgeRadius = 14;

} // namespace

// --- MetadataField ------------------------------------------------------------

MetadataField::MetadataField(bool monospace, QWidget *parent)
    : QWidget(parent)
    , _monospace(monospace)
    , _label(new QLabel(this))
    , _value(new SelectableValueText(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    _label->setTextFormat(Qt::PlainText);
    setTextStyle(_label, TextStyle::LabelMedium);
    setTextTone(_label, TextTone::Variant);
    layout->addWidget(_label);

    // The digest breaks anywhere; the other values at word boundaries where they can.
    _value->setWrapMode(monospace ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The digest swaps this for the system's fixed-width font at the BodyMedium size. The size is
    // carried over in pixels, so that theme font must be set in pixels: QFont::pixelSize() returns
    // -1 for a font sized in points.
    QFont font = appTheme().font(TextStyle::BodyLarge);
    if (monospace) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(appTheme().font(TextStyle::BodyMedium).pixelSize());
    }
    _value->setFont(font);
    // Fixed vertically, the value takes the height of its size hint and leaves spare height to the
    // stretch below.
    _value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(_value);
    // Beside a neighbour whose value wraps, the label stays on its value.
    layout->addStretch(1);
}

QString MetadataField::label() const
{
    return _label->text();
}

QString MetadataField::value() const
{
    return _value->text();
}

void MetadataField::setLabel(const QString &label)
{
    _label->setText(label);
}

void MetadataField::setValue(const QString &value)
{
    _value->setText(value);
}

// --- ContentPackageSettingsCard -----------------------------------------------

ContentPackageSettingsCard::ContentPackageSettingsCard(ContentPackageViewModel *viewModel, QWidget *parent)
    : CardFrame(parent)
    , _viewModel(viewModel)
{
    setObjectName(QStringLiteral("content-package-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the card's own padding
    column->setSpacing(m.spaceL);
    // Kept because the loading and error views are inserted later, at positions looked up from
    // _loaded.
    _column = column;

    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    header->addWidget(new IconBadge(KitIcon::Inventory, badgeSize, IconBadge::Tone::Secondary, badgeRadius, 0.55, this),
                      0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = new QLabel(this);
    _title->setTextFormat(Qt::PlainText);
    setTextStyle(_title, TextStyle::TitleMedium);
    titles->addWidget(_title);
    _description = new QLabel(this);
    _description->setTextFormat(Qt::PlainText);
    _description->setWordWrap(true);
    setTextStyle(_description, TextStyle::BodyMedium);
    setTextTone(_description, TextTone::Variant);
    titles->addWidget(_description);
    header->addLayout(titles, 1);
    column->addLayout(header);

    _loaded = new QWidget(this);
    _loaded->setObjectName(QStringLiteral("content-package-loaded"));
    _grid = new QGridLayout(_loaded);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(m.spaceXl);
    _grid->setVerticalSpacing(m.spaceL);
    // Index 6 is the digest, the one monospaced field. showViewModel() and retranslate() run over
    // _fields.size() and index arrays of seven entries, so a new field needs an entry at the same
    // place in both, or they read past the end.
    for (int i = 0; i < 7; ++i) {
        _fields.append(new MetadataField(i == 6, _loaded));
    }
    column->addWidget(_loaded);
    column->addStretch(1);

    // A null view model is accepted: nothing is connected, and showViewModel() then shows the
    // error state.
    if (_viewModel) {
        connect(_viewModel, &ContentPackageViewModel::changed, this, &ContentPackageSettingsCard::showViewModel);
    }
    retranslate();
    // _columns starts at 0, which matches neither layout, so this first call places the fields at
    // any width.
    arrangeFields();
    showViewModel();
}

// Called by showViewModel() while _loading is null, so it runs at most once. It sets its own text,
// because the retranslate() of the constructor ran before the label existed.
void ContentPackageSettingsCard::makeLoadingView()
{
    const ThemeMetrics &m = appTheme().metrics;
    _loading = new QWidget(this);
    _loading->setObjectName(QStringLiteral("content-package-loading"));
    auto *loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->setSpacing(m.spaceS);
    _loadingText = new QLabel(_loading);
    _loadingText->setTextFormat(Qt::PlainText);
    setTextStyle(_loadingText, TextStyle::BodyMedium);
    _loadingText->setText(localized(texts::contentPackage::loading));
    loadingLayout->addWidget(_loadingText);
    auto *progress = new QProgressBar(_loading);
    // An equal minimum and maximum of 0 makes QProgressBar a busy indicator with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    loadingLayout->addWidget(progress);
    // Under the header, above the error and the fields.
    _column->insertWidget(_column->indexOf(_error ? _error : _loaded), _loading);
}

// The place in the column does not depend on which view is made first. With the header at 0 and
// the fields at 1, the error goes in at 1 and moves the fields to 2; a loading view made later
// takes the error's index, 1, and ends up above it.
void ContentPackageSettingsCard::makeErrorView()
{
    const ThemeMetrics &m = appTheme().metrics;
    _error = new QWidget(this);
    _error->setObjectName(QStringLiteral("content-package-error"));
    auto *errorLayout = new QVBoxLayout(_error);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(m.spaceM);
    _errorText = new QLabel(_error);
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    setTextStyle(_errorText, TextStyle::BodyMedium);
    setTextTone(_errorText, TextTone::Error);
    errorLayout->addWidget(_errorText);
    _retry = new QPushButton(_error);
    _retry->setObjectName(QStringLiteral("content-package-retry"));
    _retry->setProperty("buttonStyle", QStringLiteral("outlined"));
    _retry->setCursor(Qt::PointingHandCursor);
    connect(_retry, &QPushButton::clicked, this, [this] {
        // _viewModel is a QPointer and turns null if the view model is destroyed before the card.
        // The load is not awaited here: its outcome reaches the card through the changed signal.
        if (_viewModel) {
            detach(_viewModel->load());
        }
    });
    errorLayout->addWidget(_retry, 0, Qt::AlignLeft);
    // Language and palette changes skip this view until it exists, so it has to start with the
    // current texts and icon colour.
    retranslateErrorView();
    updateRetryIcon();
    // Between the loading state and the fields.
    _column->insertWidget(_column->indexOf(_loaded), _error);
}

// Needs _errorText and _retry to exist: makeErrorView() calls it after creating both,
// retranslate() only when _error is set.
void ContentPackageSettingsCard::retranslateErrorView()
{
    _errorText->setText(localized(texts::contentPackage::failure));
    _retry->setText(localized(texts::contentPackage::retry));
}

ContentPackageSettingsCard::~ContentPackageSettingsCard() = default;

// Can be called at any time after the fields exist, and repeatedly. It shows at most one of the
// three views and touches the field values only when a package is ready.
void ContentPackageSettingsCard::showViewModel()
{
    const LoadState status = _viewModel ? _viewModel->status() : LoadState::Failed;
    // The loading and error states are made when first shown: a package read
    // before the card shows never needs the one, a readable one the other.
    if (status == LoadState::Loading && !_loading && isVisible()) {
        makeLoadingView();
    }
    // Unlike the loading view, this one is made even while the card is hidden.
    if (status == LoadState::Failed && !_error) {
        makeErrorView();
    }
    if (_loading) {
        _loading->setVisible(status == LoadState::Loading);
    }
    if (_error) {
        _error->setVisible(status == LoadState::Failed);
    }
    _loaded->setVisible(status == LoadState::Ready);
    // A null view model has given Failed above, so the first test ends the expression before
    // info() is called on it. Ready without info leaves the fields with their earlier values.
    if (status != LoadState::Ready || !_viewModel->info()) {
        return;
    }
    const ContentPackageInfo &info = *_viewModel->info();
    // Same order as the labels in retranslate(), with the digest last at index 6.
    const QString values[] = {info.catalogId,
                              QString::number(info.schemaVersion),
                              QString::number(info.chapterCount),
                              QString::number(info.recipeCount),
                              info.sourceLocale,
                              texts::contentPackage::reviewStatusText(info.reviewStatus),
                              info.digest.value};
    for (int i = 0; i < _fields.size(); ++i) {
        _fields[i]->setValue(values[i]);
    }
}

void ContentPackageSettingsCard::retranslate()
{
    using namespace texts::contentPackage;
    _title->setText(localized(title));
    _description->setText(localized(description));
    if (_loadingText) {
        _loadingText->setText(localized(loading));
    }
    if (_error) {
        retranslateErrorView();
    }
    const Tr labels[] = {packageId, schema, chapters, recipes, sourceLocale, reviewStatus, digest};
    for (int i = 0; i < _fields.size(); ++i) {
        _fields[i]->setLabel(localized(labels[i]));
    }
    // The review status value is a looked-up text too, so the values are filled again along with
    // the labels.
    showViewModel();
}

// Lays the fields out in one or two columns and does nothing while the count stays the same, so
// most resize steps cost no new layout. A content width of 519 gives one column, 520 gives two.
void ContentPackageSettingsCard::arrangeFields()
{
    const int available = contentsRect().width();
    const int columns = available >= twoColumnWidth ? 2 : 1;
    if (columns == _columns) {
        return;
    }
    _columns = columns;
    // removeWidget() only takes a field out of the grid; it stays a child of _loaded and is placed
    // again below.
    for (MetadataField *field : std::as_const(_fields)) {
        _grid->removeWidget(field);
    }
    // With two columns, fields 0 to 5 fill rows 0 to 2 and the digest, index 6, goes to row 6 / 2
    // = 3 across both. With one column, each field's row is its index.
    for (int i = 0; i < _fields.size(); ++i) {
        const bool digest = _fields[i]->isMonospace();
        if (columns == 2 && digest) {
            // The digest takes a whole line, so its 64 digits stay on one.
            _grid->addWidget(_fields[i], i / 2, 0, 1, 2);
        } else {
            _grid->addWidget(_fields[i], i / columns, i % columns);
        }
    }
    // Column 1 goes back to 0 in the single-column layout, since an empty column with a stretch
    // would still claim half the width.
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, columns == 2 ? 1 : 0);
}

// The icon is drawn in the theme's primary colour, so a palette change has to draw it again; that
// change can come before the error view is made, hence the null check.
void ContentPackageSettingsCard::updateRetryIcon()
{
    if (!_retry) {
        return;
    }
    _retry->setIcon(kitIcon(KitIcon::Refresh, 18, appTheme().colors.primary, devicePixelRatioF()));
    _retry->setIconSize(QSize(18, 18));
}

// Qt marks the widget visible before it sends this event, so the isVisible() test in
// showViewModel() now passes.
void ContentPackageSettingsCard::showEvent(QShowEvent *event)
{
    CardFrame::showEvent(event);
    if (!_loading && _viewModel && _viewModel->status() == LoadState::Loading) {
        showViewModel(); // still loading as it shows: the loading state is made now
    }
}

void ContentPackageSettingsCard::resizeEvent(QResizeEvent *event)
{
    CardFrame::resizeEvent(event);
    arrangeFields();
}

void ContentPackageSettingsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (event->type() == QEvent::PaletteChange) {
        updateRetryIcon();
    }
    CardFrame::changeEvent(event);
}
