/*
 * Draws the folder tiles and the tile for a new folder, both through paintTile() and at the same
 * fixed size. A FolderCard holds a copy of its collection; setCollection() replaces it and
 * retranslate() derives the name, count, tooltip and accessible name from it. Selection runs apart
 * from that: setSelected() updates the checked state and the pictogram and starts an animation,
 * whose value paintEvent() reads to blend the colours and the border width. Neither card acts on a
 * language change beyond building its texts again.
 */
#include "ui/collection/widgets/folder_cards.h"

#include "ui/collection/texts/collection_texts.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/wrapped_text.h"
#include "ui/motion/motion.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal tileRadius = 20;
constexpr int tilePictogramSize = 54;
constexpr int tilePadding = 14;

QColor mix(const QColor &from, const QColor &to, qreal progress)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * progress),
                            float(from.greenF() + (to.greenF() - from.greenF()) * progress),
                            float(from.blueF() + (to.blueF() - from.blueF()) * progress),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * progress));
}

// The rounded tile both cards draw, with the state layer and focus ring.
void paintTile(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &border, qreal borderWidth,
               qreal stateLayer)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width on each side of the path. Insetting by that half keeps the whole
    // border inside the widget: a border of 2 moves the path in by 1.
    const qreal half = borderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(half, half, -half, -half), tileRadius, tileRadius);
    painter.fillPath(shape, fill);
    // Painted over the fill but under the border, so hovering or pressing tints the tile and
    // leaves its outline clear.
    if (stateLayer > 0) {
        painter.fillPath(shape, withOpacity(appTheme().colors.onSurface, stateLayer));
    }
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(shape);
}

// `text` wrapped at `width`, cut after the second line with an ellipsis.
QString atMostTwoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int secondStart = -1;
    bool more = false;
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (index == 1) {
            secondStart = line.textStart();
        } else if (index == 2) {
            // The third line is laid out only to learn that the text doesn't fit; what it holds no
            // longer matters.
            more = true;
            break;
        }
    }
    layout.endLayout();
    if (!more) {
        return text;
    }
    const QFontMetrics metrics(font);
    // The hard line break keeps the first line as measured, and trimming drops the space at the
    // wrap. With a second line starting at 12, the first 12 characters stay whole and everything
    // from there on is shortened to one line of `width`.
    return text.left(secondStart).trimmed() + QLatin1Char('\n')
           + metrics.elidedText(text.mid(secondStart), Qt::ElideRight, width);
}

} // namespace

// The animation starts at its end value, so a card created as selected appears that way at once;
// later steps only ask for a repaint.
FolderCard::FolderCard(const RecipeCollection &collection, bool selected, QWidget *parent)
    : ClickableWidget(parent)
    , _collection(collection)
    , _selection(new ProgressAnimation(selected ? 1.0 : 0.0, CollectionPictogram::animationMs,
                                       [this](qreal) { update(); }, this))
{
    setObjectName(QStringLiteral("collection-folder-") + collection.id);
    setCheckable(true);
    setChecked(selected);
    setFixedSize(cardWidth, cardHeight);
    setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(tilePadding, tilePadding, tilePadding, tilePadding);
    layout->setSpacing(6);
    _pictogram = new CollectionPictogram(collection.icon, tilePictogramSize, selected, this);
    layout->addWidget(_pictogram);
    layout->addStretch(1);
    _name = new QLabel(this);
    _name->setTextFormat(Qt::PlainText);
    _name->setWordWrap(true);
    // Lets presses and hovering on the text reach the card beneath, which handles them for its
    // whole area.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextStyle(_name, TextStyle::TitleSmall);
    layout->addWidget(_name);
    _count = new QLabel(this);
    _count->setTextFormat(Qt::PlainText);
    _count->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextStyle(_count, TextStyle::BodySmall);
    setTextTone(_count, TextTone::Variant);
    layout->addWidget(_count);
    retranslate();
}

void FolderCard::setCollection(const RecipeCollection &collection)
{
    // An unchanged collection skips measuring the name and setting the texts again, so refreshing
    // the cards with equal data costs little.
    if (collection == _collection) {
        return;
    }
    _collection = collection;
    _pictogram->setIcon(collection.icon);
    retranslate();
}

void FolderCard::setSelected(bool selected)
{
    // Also keeps a repeated call from restarting the animation.
    if (selected == isChecked()) {
        return;
    }
    // The checked state changes at once, so isSelected() is right immediately, while the colours
    // follow over the animation.
    setChecked(selected);
    _pictogram->setSelected(selected);
    _selection->animateTo(selected ? 1.0 : 0.0);
}

QString FolderCard::displayName() const
{
    return texts::collection::folderDisplayName(_collection);
}

QString FolderCard::countText() const
{
    return texts::collection::recipeCount(_collection.recipeCount);
}

void FolderCard::retranslate()
{
    const QString name = displayName();
    // The room left between the paddings: 168 - 2 * 14 = 140 pixels. The font must be the one the
    // label uses, or the measured breaks would differ from the drawn ones.
    const QString shown = atMostTwoLines(name, appTheme().font(TextStyle::TitleSmall), cardWidth - 2 * tilePadding);
    _name->setText(shown);
    // Only a shortened name needs the tooltip; when both strings are equal, an empty one removes a
    // tooltip left from an earlier name.
    _name->setToolTip(shown == name ? QString() : plainToolTip(name));
    _count->setText(countText());
    // Uses the full name, so a screen reader reads what the ellipsis hides.
    setAccessibleName(name + QStringLiteral(", ") + countText());
}

void FolderCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    const qreal progress = _selection->value();
    QPainter painter(this);
    // One progress value drives fill, border colour and border width together; the border grows
    // from 1 to 2 pixels and is 1.5 halfway.
    paintTile(painter, QRectF(rect()), mix(c.surfaceContainer, c.primaryContainer, progress),
              mix(c.outlineVariant, c.primary, progress), 1 + progress, stateLayerOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), tileRadius, tileRadius);
    paintFocusRing(painter, shape);
}

void FolderCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ClickableWidget::changeEvent(event);
}

CreateFolderCard::CreateFolderCard(QWidget *parent)
    : ClickableWidget(parent)
{
    setObjectName(QStringLiteral("collection-new-folder"));
    setFixedSize(FolderCard::cardWidth, FolderCard::cardHeight);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(tilePadding, tilePadding, tilePadding, tilePadding);
    // Equal stretches above and below centre the pictogram and label vertically.
    layout->addStretch(1);
    layout->addWidget(new CollectionPictogram(RecipeCollectionIcon::Experiments, tilePictogramSize, false, this), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(8);
    _label = new QLabel(this);
    _label->setTextFormat(Qt::PlainText);
    _label->setAlignment(Qt::AlignHCenter);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextStyle(_label, TextStyle::TitleSmall);
    layout->addWidget(_label);
    layout->addStretch(1);
    retranslate();
}

void CreateFolderCard::retranslate()
{
    _label->setText(localized(texts::collection::newFolder));
    // Taken from the label, so the spoken and the visible text can't differ.
    setAccessibleName(_label->text());
}

void CreateFolderCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    // This tile has no selected state, so its colours and its border width of 1.5 are fixed and
    // only the state layer varies.
    paintTile(painter, QRectF(rect()), c.surfaceContainerLow, c.primary, 1.5, stateLayerOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), tileRadius, tileRadius);
    paintFocusRing(painter, shape);
}

void CreateFolderCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    ClickableWidget::changeEvent(event);
}
