/*
 * Builds the cards and labels that show a recipe's tools, its coach tips and the draft notice. The
 * two section functions walk the recipe's lists and stack one card per entry below a heading made
 * by sectionColumn. Card texts start in createContentLabel, and those that need another weight,
 * spacing or colour then pass through setLabelFont. Colours given to setLabelFont are written into
 * the label as fixed values, so such a label does not follow a later change of theme and has to be
 * built again.
 */
#include "ui/recipe_detail/widgets/recipe_guidance_views.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/recipe_guidance_mark.h"
#include "ui/recipe_detail/texts/recipe_detail_texts.h"
#include "ui/recipe_detail/widgets/section_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace t = texts::recipe_detail;

namespace {

constexpr int markSize = 48;
constexpr int draftMarkSize = 42;
constexpr qreal tipCardRadius = 22;

// The section's title and its muted line.
QVBoxLayout *sectionColumn(QWidget *section, const QString &title, const QString &line)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionTitle(title, TextStyle::TitleLarge, section));
    column->addSpacing(4);
    QLabel *muted = createContentLabel(line, TextStyle::BodyMedium, section);
    setTextTone(muted, TextTone::Variant);
    column->addWidget(muted);
    // The column ends in its gap, so a caller adds the first card directly and puts spacing only
    // before the later ones.
    column->addSpacing(12);
    return column;
}

// A coach tip: a rounded box with a thin border and a gradient from the
// tertiary container to the low surface container.
class CoachTipCard : public QWidget
{
public:
    CoachTipCard(const RecipeCoachTip &tip, const AppLocale &locale, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("recipe-coach-tip-") + tip.id);
        const ColorScheme &colors = appTheme().colors;
        const QString kind = coachTipKindLabel(tip.kind);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 18, 16);
        row->setSpacing(14);
        // A mark is given either an equipment icon or a tip kind; the other argument stays empty.
        // Here it is the kind, in equipmentCard the icon.
        row->addWidget(new RecipeGuidanceMark(std::nullopt, tip.kind, kind, markSize, this), 0, Qt::AlignTop);

        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(10);
        QLabel *kindLabel = createContentLabel(kind.toUpper(), TextStyle::LabelMedium, this);
        kindLabel->setObjectName(QStringLiteral("recipe-coach-tip-kind"));
        // Kind and step share one line, so wrapping, which createContentLabel turns on, is turned
        // off for both; the stretch behind them keeps them together at the left.
        kindLabel->setWordWrap(false);
        // A colour scheme may leave the tertiary colour unset. An invalid colour would make
        // setLabelFont write no colour at all, so the secondary one stands in.
        setLabelFont(kindLabel, TextStyle::LabelMedium, QFont::Black, 0.8,
                     colors.tertiary.isValid() ? colors.tertiary : colors.secondary);
        heading->addWidget(kindLabel);
        QLabel *step = createContentLabel(t::stepReference(tip.stepIndex), TextStyle::LabelMedium, this);
        step->setObjectName(QStringLiteral("recipe-coach-tip-step"));
        step->setWordWrap(false);
        setTextTone(step, TextTone::Variant);
        heading->addWidget(step);
        heading->addStretch(1);
        column->addLayout(heading);

        QLabel *body = createContentLabel(tip.body.resolve(locale), TextStyle::BodyMedium, this);
        body->setObjectName(QStringLiteral("recipe-coach-tip-body"));
        setLabelFont(body, TextStyle::BodyMedium, QFont::DemiBold);
        column->addWidget(body);
        // Only a tip with a quiet window gets this last line; without one the card ends with the
        // body.
        if (tip.quietWindow) {
            QLabel *window = createContentLabel(quietWindowLabel(*tip.quietWindow), TextStyle::BodyMedium, this);
            window->setObjectName(QStringLiteral("recipe-coach-tip-window"));
            setLabelFont(window, TextStyle::BodyMedium, QFont::ExtraBold, 0, colors.primary);
            column->addWidget(window);
        }
        row->addLayout(column, 1);
    }

protected:
    // Paints the whole card background itself and reads the colours at each paint, unlike the
    // labels on it, which keep the colours they were built with.
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = appTheme().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the box is drawn in by half a pixel to keep
        // the border inside the widget. At a width of 200 the box runs from 0.5 to 199.5 and the
        // border covers 0 to 1 and 199 to 200.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, tipCardRadius, tipCardRadius);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, withOpacity(colors.tertiaryContainer, 0.72));
        gradient.setColorAt(1, colors.surfaceContainerLow);
        // The fill comes before the outline; the other way round it would cover the inner half of
        // the border.
        painter.fillPath(shape, gradient);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

// Mirrors the layout of a coach tip, with the mark at the top left and the texts beside it, but
// leaves the frame to CardFrame. The returned card belongs to the parent.
QWidget *equipmentCard(const RecipeEquipmentItem &item, const AppLocale &locale, QWidget *parent)
{
    auto *card = new CardFrame(CardFrame::Variant::Outlined, parent);
    card->setObjectName(QStringLiteral("recipe-equipment-") + item.id);
    card->setPadding(16);
    auto *row = new QHBoxLayout(card);
    row->setSpacing(14);
    const QString label = item.label.resolve(locale);
    row->addWidget(new RecipeGuidanceMark(item.icon, std::nullopt, label, markSize, card), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel *requirement =
        createContentLabel(equipmentRequirementLabel(item.requirement), TextStyle::LabelMedium, card);
    requirement->setObjectName(QStringLiteral("recipe-equipment-requirement"));
    setLabelFont(requirement, TextStyle::LabelMedium, QFont::Black, 0.7, appTheme().colors.primary);
    column->addWidget(requirement);
    QLabel *name = createContentLabel(label, TextStyle::BodyLarge, card);
    name->setObjectName(QStringLiteral("recipe-equipment-label"));
    setLabelFont(name, TextStyle::BodyLarge, QFont::Bold);
    column->addWidget(name);
    // The note is optional; without it no label is made, so no empty line or spacing remains at
    // the bottom of the card.
    if (item.note) {
        QLabel *note = createContentLabel(item.note->resolve(locale), TextStyle::BodyMedium, card);
        note->setObjectName(QStringLiteral("recipe-equipment-note"));
        setTextTone(note, TextTone::Variant);
        column->addWidget(note);
    }
    row->addLayout(column, 1);
    return card;
}

} // namespace

QLabel *createContentLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // With QLabel's automatic format, content that looks like markup would be interpreted; as
    // plain text it appears exactly as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(label, style);
    label->setText(text);
    return label;
}

QFont styledFont(TextStyle style, QFont::Weight weight, qreal letterSpacing)
{
    QFont font = appTheme().font(style);
    font.setWeight(weight);
    // Zero means that the spacing of the type style stays as it is, not that it is set to zero.
    // Other values are absolute, in pixels.
    if (letterSpacing != 0) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return font;
}

// Puts size, weight and colour into the label's own style sheet and then sets the same font in
// code for what the sheet does not carry. The call replaces any style sheet set before, so the
// last call decides, and a colour left out is not kept from an earlier one.
void setLabelFont(QLabel *label, TextStyle style, QFont::Weight weight, qreal letterSpacing, const QColor &color)
{
    // The application style sheet would put the label's text style back over
    // a font set in code; a style sheet of the label's own wins over it.
    const QFont font = styledFont(style, weight, letterSpacing);
    // An invalid QVariant removes the dynamic property, so the label no longer carries a text
    // style.
    label->setProperty("textStyle", QVariant());
    // The theme's font must be sized in pixels, as pixelSize() gives -1 for one sized in points. A
    // 16-pixel style with a weight of 700 gives "font-size: 16px; font-weight: 700;".
    QString css = QStringLiteral("font-size: %1px; font-weight: %2;").arg(font.pixelSize()).arg(int(weight));
    if (color.isValid()) {
        // HexArgb puts the alpha first, the order Qt style sheets read, so translucent colours
        // survive; opaque white becomes #ffffffff.
        css += QStringLiteral(" color: %1;").arg(color.name(QColor::HexArgb));
    }
    label->setStyleSheet(css);
    label->setFont(font); // the letter spacing
}

QString quietWindowLabel(const RecipeCoachWindow &window)
{
    return t::quietWindow(window.minimumMinutes, window.maximumMinutes);
}

QString equipmentRequirementLabel(RecipeEquipmentRequirement requirement)
{
    // There is no default branch, so a compiler can warn when a new requirement lacks its text. A
    // value outside the enumeration falls through to an empty string.
    switch (requirement) {
    case RecipeEquipmentRequirement::Essential:
        return localized(t::requirementEssential);
    case RecipeEquipmentRequirement::Recommended:
        return localized(t::requirementRecommended);
    case RecipeEquipmentRequirement::Substitute:
        return localized(t::requirementSubstitute);
    }
    return {};
}

QWidget *createEquipmentGuidanceSection(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("recipe-detail-equipment"));
    QVBoxLayout *column = sectionColumn(section, localized(t::equipmentTitle), localized(t::equipmentLine));
    for (qsizetype i = 0; i < recipe.equipment.size(); ++i) {
        // The gap goes before each card but the first: three cards get two gaps of 8. With no
        // equipment, the section still shows its title and line.
        if (i > 0) {
            column->addSpacing(8);
        }
        column->addWidget(equipmentCard(recipe.equipment[i], locale, section));
    }
    return section;
}

QWidget *createRecipeCoachSection(const RecipeDetail &recipe, const AppLocale &locale, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("recipe-detail-coach"));
    QVBoxLayout *column = sectionColumn(section, localized(t::coachTitle), localized(t::coachLine));
    for (qsizetype i = 0; i < recipe.coachTips.size(); ++i) {
        // As in the equipment section, but with gaps of 10; an empty list again leaves only the
        // heading.
        if (i > 0) {
            column->addSpacing(10);
        }
        column->addWidget(new CoachTipCard(recipe.coachTips[i], locale, section));
    }
    return section;
}

QWidget *createGuidanceDraftNotice(QWidget *parent)
{
    auto *card = new CardFrame(CardFrame::Variant::Outlined, parent);
    card->setObjectName(QStringLiteral("recipe-detail-guidance-draft"));
    card->setPadding(16);
    auto *row = new QHBoxLayout(card);
    row->setSpacing(14);
    // The notice borrows the mark and the label of a safety tip, at 42 pixels instead of the 48
    // used on the cards.
    row->addWidget(new RecipeGuidanceMark(std::nullopt, RecipeCoachTipKind::Safety, coachTipKindLabel(RecipeCoachTipKind::Safety),
                                          draftMarkSize, card),
                   0, Qt::AlignTop);
    QLabel *text = createContentLabel(localized(t::draftNotice), TextStyle::BodyMedium, card);
    setTextTone(text, TextTone::Variant);
    row->addWidget(text, 1);
    return card;
}
