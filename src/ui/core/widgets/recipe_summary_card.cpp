/*
 * Shows one recipe as a card with a picture, wrapped texts and two round buttons. The card keeps
 * its own copy of the recipe and paints just the shadow and the body; a child, the open area,
 * holds the picture and draws the texts, reading the recipe through a pointer into that copy.
 * Changes of content, language or font merely mark the text layout as stale, and the next paint of
 * the open area computes it again. Clicks on the parts leave the card as signals carrying the
 * recipe's id. Until a hidden card is first styled, it holds back its own style requests and those
 * of its parts.
 */
#include "ui/core/widgets/recipe_summary_card.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/kit_texts.h"
#include "ui/core/widgets/soft_shadow.h"
#include "ui/core/widgets/wrapped_text.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Lengths here are in logical pixels. The picture's height is fixed whatever the card's size, and
// text layout, painting and recipeSummaryCardPictureSize all count on the same value.
constexpr int imageHeight = 132;
constexpr int padding = 16;
constexpr int buttonSize = 40;
constexpr int buttonInset = 10;
constexpr int metaHeight = 19;
constexpr int metaSpacing = 3;
constexpr int metaGap = 14; // between two items of one line
constexpr int metaMaxWidth = 260;
constexpr int metaIcon = 14;
constexpr int metaIconGap = 6;

// Resolves for the locale in force at the call. Whoever stores the result has to fetch it again
// after a language change, as retranslate() arranges.
QString resolved(const LocalizedText &text)
{
    return text.resolve(Localization::instance().locale());
}

// Gives the label, a colon and the titles joined by bullets, as in "label: A • B". Without titles
// the result is empty, so no bare label remains.
QString recommendedLine(const RecipeSummary &summary)
{
    if (summary.recommendedCategoryTitles.isEmpty()) {
        return {};
    }
    QStringList titles;
    for (const LocalizedText &title : summary.recommendedCategoryTitles) {
        titles.append(resolved(title));
    }
    return localized(texts::kit::recommendedWith) + QStringLiteral(": ") + titles.join(QStringLiteral(" • "));
}

// Layout and painting both have to take the font from here: the extra letter spacing widens the
// text, and lines measured without it would come out too long.
QFont categoryFont()
{
    QFont font = appTheme().font(TextStyle::LabelMedium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

// Shared by layOutText(), which measures and elides with it, and paintEvent(), which draws the
// result.
QFont metaFont()
{
    return appTheme().font(TextStyle::BodySmall);
}

// What stands in for a missing picture: the primary-to-tertiary gradient with
// the cook pictogram in the middle.
void paintPictureFallback(QPainter &painter, const QRectF &rect)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, c.primary);
    gradient.setColorAt(1, c.tertiary);
    painter.fillRect(rect, gradient);
    if (theme.isDark()) {
        // The dark theme's light accents, toned down to sit among dark cards.
        painter.fillRect(rect, withOpacity(c.surfaceContainerLow, 0.45));
    }

    // At the card's picture height of 132, 45% would be 59.4, so the cap of 56 applies; a height
    // of 100 gives 45. The backing tile is 6 larger on each side.
    const qreal side = std::min<qreal>(56, rect.height() * 0.45);
    const QRectF tile(rect.center().x() - side / 2 - 6, rect.center().y() - side / 2 - 6, side + 12, side + 12);
    QPainterPath backing;
    backing.addRoundedRect(tile, 16, 16);
    painter.fillPath(backing, withOpacity(Qt::white, 0.18));
    const QRectF icon = tile.adjusted(6, 6, -6, -6);
    const qreal dpr = painter.device()->devicePixelRatioF();
    // Asks for the picture in device pixels so that it stays sharp: an icon of 56 at a ratio of 2
    // needs 112 pixels.
    const QPixmap pixmap = smallPicture(BrandNavigationIcon::picturePath(QStringLiteral("cook")),
                                        (icon.size() * dpr).toSize());
    // Without the pictogram, the gradient and its pale tile still fill the space.
    if (!pixmap.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(icon, 12, 12);
        painter.save();
        // Intersecting keeps a clip the caller may have set; the default operation would replace
        // it and could let the icon paint outside.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawPixmap(icon, pixmap, QRectF(pixmap.rect()));
        painter.restore();
    }
}

} // namespace

// Gives 390 up to a scale of 1.0, 480 at 1.5 and at most 750 from 3.0 on, so smaller text never
// makes a card shorter.
int recipeSummaryCardExtent(qreal textScale)
{
    return int(std::lround(390 + 180 * std::clamp(textScale - 1.0, 0.0, 2.0)));
}

// Relates the application font's pixel size to the theme's body text: 21 over 14 gives 1.5. A font
// set in points reports no pixel size, so QFontInfo supplies the real one. A theme size of 0 or
// less yields 1.0 instead of a division by it.
qreal applicationTextScale()
{
    const QFont font = QApplication::font();
    const qreal body = appTheme().font(TextStyle::BodyMedium).pixelSize();
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return body > 0 ? size / body : 1.0;
}

// A round button over the card's picture, on a light backdrop.
class RecipeCardButton : public ClickableWidget
{
public:
    explicit RecipeCardButton(QWidget *parent)
        : ClickableWidget(parent)
    {
        // The card centres the favorite tile and places both buttons by the same constant, so the
        // size has to stay fixed.
        setFixedSize(buttonSize, buttonSize);
        setCursor(Qt::PointingHandCursor);
    }

    // Shows a picture of the bundle instead of a child tile.
    void setPicture(const QString &path) { _picture = path; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        // One pixel of inset leaves room for the outline, which is drawn half outside the disc's
        // edge.
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        circle.addEllipse(disc);
        painter.fillPath(circle, withOpacity(c.surfaceContainerLow, 0.94));
        painter.setPen(QPen(withOpacity(c.outlineVariant, 0.9), 1));
        painter.drawEllipse(disc);
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(circle, withOpacity(c.onSurface, layer));
        }
        // Just the organize button has a picture. The favorite button leaves it empty and carries
        // a child tile, which paints itself above this disc.
        if (!_picture.isEmpty()) {
            // An inset of 10 on each side leaves 20 by 20 of the button's 40.
            const QRectF icon(10, 10, width() - 20, height() - 20);
            const qreal dpr = devicePixelRatioF();
            const QPixmap pixmap = smallPicture(_picture, (icon.size() * dpr).toSize());
            QPainterPath clip;
            clip.addRoundedRect(icon, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            painter.drawPixmap(icon, pixmap, QRectF(pixmap.rect()));
            painter.restore();
        }
        // Drawn after the restore, since the picture's clip would otherwise cut the ring away.
        paintFocusRing(painter, circle);
    }

private:
    QString _picture;
};

// The tappable part of the card: the picture and the texts.
class RecipeCardOpenArea : public ClickableWidget
{
public:
    explicit RecipeCardOpenArea(QWidget *parent)
        : ClickableWidget(parent)
        , _image(new RecipeMediaImage(RecipeMediaVariantKind::Card, this))
    {
        setCursor(Qt::PointingHandCursor);
        const qreal radius = appTheme().metrics.cardRadius;
        _image->setCornerRadii(radius, radius, 0, 0);
        _image->setFallback(&paintPictureFallback);
    }

    RecipeMediaImage *image() const { return _image; }

    // Keeps the pointer and not a copy, so the summary must stay alive as long as this widget can
    // paint. It is read at once and must not be null.
    void setSummary(const RecipeSummary *summary)
    {
        _summary = summary;
        _image->setImageName(summary->image);
        invalidateText();
    }

    void invalidateText()
    {
        // No width equals -1, so the next paint is sure to lay the texts out. Several changes in a
        // row thus cost one layout.
        _layoutWidth = -1;
        update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        _image->setGeometry(0, 0, width(), imageHeight);
        ClickableWidget::resizeEvent(event);
    }

    void changeEvent(QEvent *event) override
    {
        // The stored lines were broken and elided for the old fonts.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
            invalidateText();
        }
        ClickableWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const ColorScheme &c = theme.colors;
        // Layout waits until painting, so a card that is built but not shown spends no time on
        // measuring text.
        if (_layoutWidth != width()) {
            layOutText();
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), theme.metrics.cardRadius, theme.metrics.cardRadius);
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(shape, withOpacity(c.onSurface, layer * 0.6));
        }

        const qreal textWidth = width() - 2 * padding;
        // Moves y down by one line spacing per line drawn; an empty list leaves it where it was.
        auto drawLines = [&](const QStringList &lines, const QFont &font, const QColor &color, qreal &y) {
            painter.setFont(font);
            painter.setPen(color);
            const QFontMetricsF metrics(font);
            for (const QString &line : lines) {
                painter.drawText(QRectF(padding, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                 line);
                y += metrics.lineSpacing();
            }
        };
        // The texts start at 132 + 16 - 2 = 146. This start and the gaps of 4, 2 and 6 below are
        // repeated in layOutText(), which uses them to decide what fits; change both together, or
        // the texts can run into the metadata.
        qreal y = imageHeight + padding - 2;
        drawLines(_category, categoryFont(), c.primary, y);
        y += 4;
        drawLines(_title, theme.font(TextStyle::TitleMedium), c.onSurface, y);
        y += 2;
        drawLines(_subtitle, theme.font(TextStyle::BodyMedium), c.onSurfaceVariant, y);
        if (!_recommended.isEmpty()) {
            y += 6;
            drawLines(_recommended, theme.font(TextStyle::BodySmall), withOpacity(c.onSurfaceVariant, 0.9), y);
        }

        painter.setFont(metaFont());
        painter.setPen(c.onSurfaceVariant);
        for (const MetaItem &item : _meta) {
            // Centres the icon of 14 in the row of 19, with 2.5 above and below.
            const QRectF icon(item.rect.left(), item.rect.center().y() - metaIcon / 2.0, metaIcon, metaIcon);
            paintKitIcon(painter, KitIcon::Info, icon, c.tertiary);
            // Skips the icon and its gap, 20 in all, the same amount the layout reserved when it
            // elided the text.
            painter.drawText(item.rect.adjusted(metaIcon + metaIconGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             item.text);
        }
        paintFocusRing(painter, shape);
    }

private:
    struct MetaItem
    {
        QRectF rect;
        QString text;
    };

    // Lays the texts out for the current width: the metadata from the bottom
    // up, the other texts from the top down in what is left; the recommended
    // line and then the subtitle give way first when space runs short.
    void layOutText()
    {
        // Recorded before the early return, so an area without a summary does not repeat the
        // attempt at each paint.
        _layoutWidth = width();
        _category.clear();
        _title.clear();
        _subtitle.clear();
        _recommended.clear();
        _meta.clear();
        if (!_summary) {
            return;
        }
        const AppTheme &theme = appTheme();
        const qreal textWidth = width() - 2 * padding;
        const QFont titleFont = theme.font(TextStyle::TitleMedium);
        const QFont subtitleFont = theme.font(TextStyle::BodyMedium);
        const QFont recommendedFont = theme.font(TextStyle::BodySmall);
        const QFontMetricsF metaMetrics(metaFont());

        // Metadata pills, wrapped left to right.
        struct Row
        {
            QVector<MetaItem> items;
        };
        QVector<Row> rows;
        qreal x = 0;
        for (const QString &line : _summary->meta) {
            const qreal chrome = metaIcon + metaIconGap;
            // Icon, gap and text plus 1 to absorb rounding, so that text which just fits is not
            // elided: a text of 80 gives 101. Long texts stop at 260, or at the text width on a
            // narrow card.
            const qreal itemWidth = std::min<qreal>({metaMaxWidth, textWidth, chrome + metaMetrics.horizontalAdvance(line) + 1});
            // In a width of 268, items of 101 and 150 share a row (115 + 150 = 265). The next one
            // would start at 279 and opens a new row. The test for x > 0 keeps the first item of a
            // row from being wrapped again.
            if (rows.isEmpty() || (x > 0 && x + itemWidth > textWidth)) {
                rows.append(Row{});
                x = 0;
            }
            const QString text = metaMetrics.elidedText(line, Qt::ElideRight, itemWidth - chrome);
            // The top stays 0 for now: the row's height on the card is known only once the number
            // of rows kept is settled.
            rows.last().items.append(MetaItem{QRectF(padding + x, 0, itemWidth, metaHeight), text});
            x += itemWidth + metaGap;
        }

        const qreal top = imageHeight + padding - 2;
        const qreal bottom = height() - padding;
        auto lineHeight = [](const QFont &font) { return QFontMetricsF(font).lineSpacing(); };
        // The height paintEvent() uses for the texts, with the category and the title counted as
        // one line each.
        auto topBlock = [&](int subtitleLines, int recommendedLines) {
            qreal h = lineHeight(categoryFont()) + 4 + lineHeight(titleFont) + 2 +
                      subtitleLines * lineHeight(subtitleFont);
            if (recommendedLines > 0) {
                h += 6 + recommendedLines * lineHeight(recommendedFont);
            }
            return h;
        };
        // Three rows take 57 + 6 + 12 = 75, where the 12 separates them from the texts above. With
        // no rows the gap goes as well.
        auto metaBlock = [&](int count) {
            return count == 0 ? 0.0 : count * metaHeight + (count - 1) * metaSpacing + 12.0;
        };

        const QString subtitle = resolved(_summary->subtitle);
        const QString recommended = recommendedLine(*_summary);
        const QStringList subtitleFull = wrappedLines(subtitle, subtitleFont, textWidth, 2);
        const QStringList recommendedFull = wrappedLines(recommended, recommendedFont, textWidth, 2);
        int subtitleLines = int(subtitleFull.size());
        int recommendedLines = int(recommendedFull.size());
        int metaRows = int(rows.size());
        const qreal room = bottom - top;
        // Each pass gives up one line, so the loop ends. With two lines of each text and two rows,
        // it drops both recommended lines, then the second subtitle line, then the rows from the
        // last upwards. Category, title and one subtitle line are never given up, even if they do
        // not fit.
        while (topBlock(subtitleLines, recommendedLines) + metaBlock(metaRows) > room) {
            if (recommendedLines > 0) {
                --recommendedLines;
            } else if (subtitleLines > 1) {
                --subtitleLines;
            } else if (metaRows > 0) {
                --metaRows;
            } else {
                break;
            }
        }

        _category = wrappedLines(resolved(_summary->categoryTitle).toUpper(), categoryFont(), textWidth, 1);
        _title = wrappedLines(resolved(_summary->title), titleFont, textWidth, 1);
        // A full set of lines is reused; after a cut the text is wrapped again under the lower
        // limit. The recommended line below follows the same rule.
        _subtitle = subtitleLines == int(subtitleFull.size()) ? subtitleFull
                                                               : wrappedLines(subtitle, subtitleFont, textWidth, subtitleLines);
        _recommended = recommendedLines == int(recommendedFull.size())
                           ? recommendedFull
                           : wrappedLines(recommended, recommendedFont, textWidth, recommendedLines);
        // Stacks the rows so that the last one ends at the bottom padding. With bottom at 354 and
        // two rows, they start at 313 and 335.
        qreal rowTop = bottom - (metaRows * metaHeight + std::max(0, metaRows - 1) * metaSpacing);
        for (int i = 0; i < metaRows; ++i) {
            // Copies the item, so that moving it leaves the local row untouched.
            for (MetaItem item : rows[i].items) {
                item.rect.moveTop(rowTop);
                _meta.append(item);
            }
            rowTop += metaHeight + metaSpacing;
        }
    }

    // Not owned: points into the card's own summary, and is null until setSummary() is called.
    const RecipeSummary *_summary = nullptr;
    RecipeMediaImage *_image = nullptr;
    int _layoutWidth = -1;
    QStringList _category;
    QStringList _title;
    QStringList _subtitle;
    QStringList _recommended;
    QVector<MetaItem> _meta;
};

// Siblings created later lie above earlier ones, so the buttons have to be created after the open
// area: they cover part of the picture and must get the clicks there.
RecipeSummaryCard::RecipeSummaryCard(const RecipeSummary &summary, bool isFavorite, QWidget *parent)
    : QWidget(parent)
    , _summary(summary)
    , _favorite(isFavorite)
    , _openArea(new RecipeCardOpenArea(this))
    , _favoriteButton(new RecipeCardButton(this))
    , _organizeButton(new RecipeCardButton(this))
{
    _openArea->setSummary(&_summary);
    auto *tile = new BrandNavigationIcon(QStringLiteral("collection"), isFavorite, 20, _favoriteButton);
    // Centres by the tile's real size, which need not equal the 20 passed in.
    tile->move((buttonSize - tile->width()) / 2, (buttonSize - tile->height()) / 2);
    _organizeButton->setPicture(organizePicturePath());

    // The id is read when the click happens, so after setSummary() these signals carry the new
    // recipe's id.
    connect(_openArea, &ClickableWidget::clicked, this, [this] { Q_EMIT openRequested(_summary.id); });
    connect(_favoriteButton, &ClickableWidget::clicked, this, [this] { Q_EMIT favoriteToggleRequested(_summary.id); });
    connect(_organizeButton, &ClickableWidget::clicked, this, [this] { Q_EMIT organizeRequested(_summary.id); });

    // The card's shadow deepens while the pointer is over it; the parts'
    // style requests wait for the card's (see event()).
    for (QWidget *part : findChildren<QWidget *>()) {
        part->installEventFilter(this);
    }

    applyKeys();
    retranslate();
}

RecipeSummaryCard::~RecipeSummaryCard() = default;

QString RecipeSummaryCard::organizePicturePath()
{
    return QStringLiteral(":/assets/visual/collections/collection-favorites-v2.png");
}

// Every widget asks to be styled once it is built; a hidden card and its
// parts let that wait. Showing or rendering the card styles it and all its
// parts at once.
bool RecipeSummaryCard::event(QEvent *event)
{
    if (event->type() == QEvent::PolishRequest && isHidden()) {
        return true;
    }
    return QWidget::event(event);
}

bool RecipeSummaryCard::eventFilter(QObject *watched, QEvent *event)
{
    // Both tests look at the card and not at the part. Once the card has been styled, requests
    // from its parts pass even while it is hidden.
    if (event->type() == QEvent::PolishRequest && isHidden() && !testAttribute(Qt::WA_WState_Polished)) {
        return true;
    }
    if (watched == _openArea && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // The card paints the shadow, but the pointer enters the open area, so the card must be
        // told to repaint. The filter runs before the area handles the event; update() only
        // schedules the paint, which then sees the new hover state.
        update();
    }
    return QWidget::eventFilter(watched, event);
}

RecipeMediaImage *RecipeSummaryCard::image() const
{
    return _openArea->image();
}

void RecipeSummaryCard::setSummary(const RecipeSummary &summary)
{
    // Compared before the assignment below, after which the ids would always be equal.
    const bool keysChanged = summary.id != _summary.id;
    _summary = summary;
    // The address is the same as before, but the call passes on the new picture name and discards
    // the old text layout.
    _openArea->setSummary(&_summary);
    if (keysChanged) {
        applyKeys();
    }
    retranslate();
}

void RecipeSummaryCard::setActionsShown(bool shown)
{
    _favoriteButton->setVisible(shown);
    _organizeButton->setVisible(shown);
}

// Changes the display only and emits no signal, so whoever handles favoriteToggleRequested can
// call it without a loop.
void RecipeSummaryCard::setFavorite(bool favorite)
{
    if (favorite == _favorite) {
        return;
    }
    _favorite = favorite;
    // The tile is not kept as a member; it is found by type as a child of the button.
    if (auto *tile = _favoriteButton->findChild<BrandNavigationIcon *>()) {
        tile->setSelected(favorite);
    }
    // The button's tip and accessible name switch between adding and removing.
    retranslate();
}

// The whole text in capitals, as given to the layout, and not the possibly shortened line on the
// card.
QString RecipeSummaryCard::categoryText() const
{
    return resolved(_summary.categoryTitle).toUpper();
}

QString RecipeSummaryCard::titleText() const
{
    return resolved(_summary.title);
}

QString RecipeSummaryCard::subtitleText() const
{
    return resolved(_summary.subtitle);
}

QString RecipeSummaryCard::recommendedText() const
{
    return recommendedLine(_summary);
}

// Builds the object names from the recipe's id: "soup" gives "recipe-card-soup". They must follow
// the id whenever a card is given another recipe.
void RecipeSummaryCard::applyKeys()
{
    setObjectName(QStringLiteral("recipe-card-") + _summary.id);
    _openArea->setObjectName(QStringLiteral("recipe-open-") + _summary.id);
    _favoriteButton->setObjectName(QStringLiteral("favorite-toggle-") + _summary.id);
    _organizeButton->setObjectName(QStringLiteral("organize-recipe-") + _summary.id);
}

// Tips and accessible names are stored as finished strings, so they are set again after a change
// of language, content or favorite state. The last call drops the painted lines, which are stored
// in the same way.
void RecipeSummaryCard::retranslate()
{
    _openArea->setAccessibleName(titleText());
    _openArea->setAccessibleDescription(subtitleText());
    const QString favoriteTip = localized(_favorite ? texts::kit::removeFromFavorites : texts::kit::addToFavorites);
    _favoriteButton->setToolTip(favoriteTip);
    _favoriteButton->setAccessibleName(favoriteTip);
    _organizeButton->setToolTip(localized(texts::kit::saveToFolder));
    _organizeButton->setAccessibleName(localized(texts::kit::saveToFolder));
    _openArea->invalidateText();
}

// Has to match the width placeChildren() gives the open area: margins of 12 on both sides turn a
// card of 430 into a picture of 406 by 132. A card narrower than its margins yields a width of 0.
QSize recipeSummaryCardPictureSize(int cardWidth)
{
    const QMargins shadow = appTheme().metrics.cardShadowMargins;
    return {std::max(0, cardWidth - shadow.left() - shadow.right()), imageHeight};
}

void RecipeSummaryCard::placeChildren()
{
    const QRect body = rect().marginsRemoved(appTheme().metrics.cardShadowMargins);
    _openArea->setGeometry(body);
    // QRect::right() is the last pixel inside, hence the + 1. For a body from 0 with width 400, x
    // is 400 - 10 - 40 = 350.
    const int x = body.right() + 1 - buttonInset - buttonSize;
    _favoriteButton->move(x, body.top() + buttonInset);
    // Starts 48 below the first button and ends 98 below the body's top, still within the
    // picture's 132.
    _organizeButton->move(x, body.top() + buttonInset + buttonSize + 8);
}

void RecipeSummaryCard::resizeEvent(QResizeEvent *event)
{
    placeChildren();
    QWidget::resizeEvent(event);
}

void RecipeSummaryCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void RecipeSummaryCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const qreal radius = theme.metrics.cardRadius;
    // A widget cannot paint outside its own rectangle, so the body is drawn smaller by the margins
    // to leave the shadow room.
    const QRectF body = QRectF(rect()).marginsRemoved(theme.metrics.cardShadowMargins.toMarginsF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_openArea->isHovered()) {
        paintSoftShadow(painter, body, radius, withOpacity(theme.metrics.shadowColor, 1.6), 10, QPointF(0, 3));
    } else {
        paintCardShadow(painter, body, radius);
    }
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    // Filled after the shadow, so the body covers the part of it that lies underneath.
    painter.fillPath(path, theme.colors.surfaceContainerLow);
}
