/*
 * Builds, sizes and paints a picture card with texts and one button over it. The constructor makes
 * the children once, restyle() gives them fixed colours and the button its icon, and retranslate()
 * fills in the texts, again on a language change. The card has no layout of its own: resizeEvent()
 * places the children by hand. heightForWidth() repeats the same sums, so the height it asks for
 * is the height the block takes. A gap or padding changed in one must be changed in the other.
 */
#include "ui/library/widgets/library_hero.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_mark.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/soft_shadow.h"
#include "ui/library/texts/library_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString heroImage = QStringLiteral("hamburgerek-hero.webp");
constexpr int heroMinimumHeight = 300;
constexpr int brandMarkSize = 30;

// Takes the width of the card's body, without the shadow margins: 599 gives 24 on each side, 600
// gives 36.
int paddingFor(int width)
{
    return width < 600 ? 24 : 36;
}

// HexArgb keeps the alpha, which the body text's 0.86 opacity relies on.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// A left-to-right shade under the texts, so they stay readable on any part
// of the picture.
class HeroScrim : public QWidget
{
public:
    explicit HeroScrim(QWidget *parent)
        : QWidget(parent)
    {
        // The shade covers the whole body, so mouse events must pass through it to what lies
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const QColor shade = AppTheme::dark().colors.scrim;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity falls in two slopes. At a width of 1000 it is 0.55 at the left edge, 0.25 at
        // x = 600 and 0 at the right edge.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, withOpacity(shade, 0.55));
        gradient.setColorAt(0.6, withOpacity(shade, 0.25));
        gradient.setColorAt(1, withOpacity(shade, 0.0));
        // The same radius as the picture's corners, so the shade does not show outside them.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), theme.metrics.cardRadius, theme.metrics.cardRadius);
        painter.fillPath(shape, gradient);
    }
};

} // namespace

// Siblings stack in the order they are made: picture, shade, texts, and then the button made
// further down. Members are initialised in the header's order, so moving these declarations there
// would change what covers what.
LibraryHero::LibraryHero(QWidget *parent)
    : QWidget(parent)
    , _image(new RecipeMediaImage(RecipeMediaVariantKind::Hero, this))
    , _scrim(new HeroScrim(this))
    , _content(new QWidget(this))
{
    setObjectName(QStringLiteral("library-hero"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const qreal radius = appTheme().metrics.cardRadius;
    _image->setCornerRadii(radius, radius, radius, radius);
    // Black at alpha 110 of 255 leaves about 57% of an opaque pixel's brightness: a channel of 255
    // comes out at 145.
    _image->setColorOverlay(QColor(0, 0, 0, 110), QPainter::CompositionMode_Darken);
    _image->setFallback([](QPainter &painter, const QRectF &rect) {
        const ColorScheme dark = AppTheme::dark().colors;
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, dark.surfaceContainerHighest);
        gradient.setColorAt(1, dark.primaryContainer);
        painter.fillRect(rect, gradient);
    });
    _image->setImageName(heroImage);
    _image->setKeepsDecodedPicture(false);

    // This layout arranges the texts alone. The button stays out of it, so that it can stand
    // beside them or under them.
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    _brandMark = new BrandMark(brandMarkSize, 8, _content);
    brandRow->addWidget(_brandMark);
    _brandName = new QLabel(QStringLiteral("PYRELLO"), _content);
    _brandName->setObjectName(QStringLiteral("library-hero-brand"));
    _brandName->setTextFormat(Qt::PlainText);
    _brandName->setAccessibleName(QStringLiteral("Pyrello"));
    brandRow->addWidget(_brandName);
    brandRow->addStretch(1);
    column->addLayout(brandRow);
    column->addSpacing(6);

    // The key becomes the object name that restyle() selects by. Word wrap makes the column's
    // height depend on its width; without a wrapping label its heightForWidth() would return -1
    // and spoil the sums below.
    auto makeLabel = [this](const char *key) {
        auto *label = new QLabel(_content);
        label->setObjectName(QString::fromLatin1(key));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        return label;
    };
    _kicker = makeLabel("library-hero-kicker");
    column->addWidget(_kicker);
    _headline = makeLabel("library-hero-headline");
    column->addWidget(_headline);
    _body = makeLabel("library-hero-body");
    column->addWidget(_body);

    _plan = new QPushButton(this);
    _plan->setObjectName(QStringLiteral("library-plan-cook"));
    _plan->setCursor(Qt::PointingHandCursor);
    connect(_plan, &QPushButton::clicked, this, &LibraryHero::planCookRequested);

    restyle();
    retranslate();
}

void LibraryHero::restyle()
{
    // The hero is dark in both themes: its texts take the dark scheme's
    // colours, so nothing here follows a theme change.
    const ColorScheme dark = AppTheme::dark().colors;
    // The places are filled by argument order, and %1 serves both the brand name and the headline.
    // A colour added in the middle renumbers those after it.
    setStyleSheet(QStringLiteral(
                      "#library-hero-brand { color: %1; font-size: 13px; font-weight: 700; letter-spacing: 3px; }"
                      "#library-hero-kicker { color: %2; font-size: 13px; font-weight: 600; letter-spacing: 1.5px; }"
                      "#library-hero-headline { color: %1; font-size: 34px; font-weight: 650; }"
                      "#library-hero-body { color: %3; font-size: 16px; }"
                      "#library-plan-cook { background: %4; color: %5; min-height: 48px; border-radius: 24px;"
                      " padding: 0px 26px 0px 20px; font-size: 15px; font-weight: 600; }"
                      "#library-plan-cook:hover { background: %6; }")
                      .arg(css(dark.onSurface), css(dark.tertiary), css(withOpacity(dark.onSurface, 0.86)),
                           css(dark.primary), css(dark.onPrimary),
                           css(overlaid(dark.primary, dark.onPrimary, appTheme().metrics.hoverOpacity))));
    const qreal dpr = devicePixelRatioF();
    // Asked for in device pixels: at a ratio of 2 this is 44 by 44, and the corner radius below
    // becomes 12.
    const QPixmap icon = smallPicture(BrandNavigationIcon::picturePath(QStringLiteral("planner")), QSize(22, 22) * dpr);
    QPixmap rounded(icon.size());
    // A new pixmap holds undefined pixels, and the corners outside the clip are not painted over.
    rounded.fill(Qt::transparent);
    {
        // The block ends this painter before the pixmap is changed and copied into the icon.
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rounded.rect()), 6 * dpr, 6 * dpr);
        painter.setClipPath(clip);
        painter.drawPixmap(0, 0, icon);
    }
    // Set after painting, as the coordinates above are device pixels; set earlier, it would scale
    // them a second time.
    rounded.setDevicePixelRatio(dpr);
    _plan->setIcon(QIcon(rounded));
    _plan->setIconSize(QSize(22, 22));
}

void LibraryHero::retranslate()
{
    _kicker->setText(localized(texts::library::heroKicker).toUpper());
    _headline->setText(localized(texts::library::heroHeadline));
    _body->setText(localized(texts::library::heroBody));
    // Fusion leaves no room after a button's icon; two spaces give it some.
    _plan->setText(QStringLiteral("  ") + localized(texts::library::heroButton));
    // The spoken name leaves out the two spaces that pad the visible text.
    _plan->setAccessibleName(localized(texts::library::heroButton));
    // New texts may wrap to another height, so the parent layout has to ask again.
    updateGeometry();
}

// The widget is larger than the visible card by the shadow's margins. The children and the shadow
// are all placed from this rectangle.
QRect LibraryHero::bodyRect() const
{
    return rect().marginsRemoved(appTheme().metrics.cardShadowMargins);
}

// Expects the body's width. The text must keep at least 480 after the 24 gap and the button: with
// a button 200 wide, a body of 776 leaves 704 and just fits, while 775 puts the button underneath.
bool LibraryHero::buttonBesideText(int width) const
{
    const int inner = width - 2 * paddingFor(width);
    return inner >= 480 + 24 + _plan->sizeHint().width();
}

int LibraryHero::heightForWidth(int width) const
{
    const QMargins shadow = appTheme().metrics.cardShadowMargins;
    const int body = width - shadow.left() - shadow.right();
    const int padding = paddingFor(body);
    const int inner = body - 2 * padding;
    const bool beside = buttonBesideText(body);
    // With a button 200 wide, a body of 1000 has 704 left beside it, cut to 700; a body of 700 has
    // the button underneath and gives the text its full 628.
    const int textWidth = std::min(maxTextWidth, beside ? inner - 24 - _plan->sizeHint().width() : inner);
    int height = _content->layout()->heightForWidth(textWidth);
    if (!beside) {
        height += 20 + _plan->sizeHint().height();
    }
    // The minimum applies to the visible body, so the shadow is added last. A text 180 high with
    // padding 36 needs 252 and is raised to 300.
    return std::max(heroMinimumHeight, height + 2 * padding) + shadow.top() + shadow.bottom();
}

QSize LibraryHero::sizeHint() const
{
    // At the width it has once laid out: every layout pass then asks the
    // texts' layout for one width, which it keeps, instead of two in turn.
    return {1200, heightForWidth(width() > 0 ? width() : 1200)};
}

// Constant, so it costs no text layout; the height needed at a given width comes from
// heightForWidth().
QSize LibraryHero::minimumSizeHint() const
{
    return {280, heroMinimumHeight};
}

void LibraryHero::resizeEvent(QResizeEvent *event)
{
    const QRect body = bodyRect();
    _image->setGeometry(body);
    _scrim->setGeometry(body);
    const int padding = paddingFor(body.width());
    const int inner = body.width() - 2 * padding;
    const QSize button = _plan->sizeHint();
    const bool beside = buttonBesideText(body.width());
    const int textWidth = std::min(maxTextWidth, beside ? inner - 24 - button.width() : inner);
    const int textHeight = _content->layout()->heightForWidth(textWidth);
    const int blockHeight = beside ? textHeight : textHeight + 20 + button.height();
    // The block sits at the bottom of the picture, where the shade is.
    const int top = body.top() + std::max(padding, body.height() - padding - blockHeight);
    // In a body 300 high with padding 36, a block of 180 starts 84 below the top. A block too tall
    // for the body starts at the padding and runs over at the bottom.
    _content->setGeometry(body.left() + padding, top, textWidth, textHeight);
    if (beside) {
        // QRect::right() is the last column inside, hence the + 1. The button's bottom edge lines
        // up with that of the texts.
        _plan->setGeometry(body.right() + 1 - padding - button.width(), top + textHeight - button.height(),
                           button.width(), button.height());
    } else {
        _plan->setGeometry(body.left() + padding, top + textHeight + 20, button.width(), button.height());
    }
    QWidget::resizeEvent(event);
}

void LibraryHero::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardShadow(painter, QRectF(bodyRect()), theme.metrics.cardRadius);
}

void LibraryHero::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
