/*
 * Lays two children over each other at the full size of the header: a picture and, above it, a
 * block of text. The constructor fills both once from the recipe and the locale. The header has no
 * layout of its own, so resizeEvent must hand each child its rectangle. The height follows the
 * width through heightForWidth, which asks the text block's layout, so wrapped titles get the room
 * they need.
 */
#include "ui/recipe_detail/widgets/recipe_detail_header.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/recipe_detail/widgets/recipe_guidance_views.h"

#include <QLabel>
#include <QLinearGradient>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int minimumHeaderHeight = 300;
constexpr int padding = 28;

// For a label that keeps the font of its text style. It replaces the label's whole style sheet, so
// it must not follow setLabelFont, whose size and weight live there.
void makeWhite(QLabel *label)
{
    label->setStyleSheet(QStringLiteral("color: white;"));
}

} // namespace

RecipeDetailHeader::RecipeDetailHeader(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent)
    : QWidget(parent)
    , _image(new RecipeMediaImage(RecipeMediaVariantKind::Hero, this))
    , _text(new QWidget(this))
{
    setObjectName(QStringLiteral("recipe-detail-header"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const qreal radius = appTheme().metrics.cardRadius;
    _image->setObjectName(QStringLiteral("recipe-detail-image"));
    _image->setCornerRadii(radius, radius, radius, radius);
    // Black at 56 % in darken blending.
    _image->setColorOverlay(QColor(0, 0, 0, qRound(0.56 * 255)), QPainter::CompositionMode_Darken);
    // The colours are read when the fallback paints, not when it is set, so it follows the theme
    // in force at that moment.
    _image->setFallback([](QPainter &painter, const QRectF &rect) {
        const ColorScheme &colors = appTheme().colors;
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, colors.primaryContainer);
        gradient.setColorAt(1, colors.tertiaryContainer);
        painter.fillRect(rect, gradient);
    });
    _image->setImageName(recipe.image);

    // The text block, the shared element the recipe card's picture leads to.
    _text->setObjectName(QStringLiteral("recipe-image-") + recipe.id);
    auto *column = new QVBoxLayout(_text);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    // The stretch takes all spare height and so pushes the pictogram and the labels to the bottom.
    column->addStretch(1);
    column->addWidget(new BrandNavigationIcon(QStringLiteral("cook"), true, 38, _text), 0, Qt::AlignLeft);
    column->addSpacing(8);

    QLabel *category = createContentLabel(recipe.categoryTitle.resolve(locale).toUpper(), TextStyle::LabelLarge, _text);
    category->setObjectName(QStringLiteral("recipe-detail-category"));
    setLabelFont(category, TextStyle::LabelLarge, QFont::Bold, 1.1, Qt::white);
    column->addWidget(category);

    QLabel *title = createContentLabel(recipe.title.resolve(locale), TextStyle::HeadlineMedium, _text);
    title->setObjectName(QStringLiteral("recipe-detail-heading"));
    setLabelFont(title, TextStyle::HeadlineMedium, QFont::ExtraBold, 0, Qt::white);
    column->addWidget(title);

    QLabel *subtitle = createContentLabel(recipe.subtitle.resolve(locale), TextStyle::BodyLarge, _text);
    subtitle->setObjectName(QStringLiteral("recipe-detail-subtitle"));
    makeWhite(subtitle);
    column->addWidget(subtitle);
}

int RecipeDetailHeader::heightForWidth(int width) const
{
    const int textHeight = _text->layout()->hasHeightForWidth() ? _text->layout()->totalHeightForWidth(width)
                                                                 : _text->sizeHint().height();
    // The largest of the three wins. At a width of 900 the share is 405; at 600 it is 270, so the
    // floor of 300 holds unless the text needs more.
    return std::max({minimumHeaderHeight, width * 9 / 20, textHeight});
}

QSize RecipeDetailHeader::sizeHint() const
{
    return QSize(900, heightForWidth(900));
}

void RecipeDetailHeader::resizeEvent(QResizeEvent *event)
{
    // Both get the same rectangle; the text was created second and is therefore stacked above the
    // picture.
    _image->setGeometry(rect());
    _text->setGeometry(rect());
    QWidget::resizeEvent(event);
}
