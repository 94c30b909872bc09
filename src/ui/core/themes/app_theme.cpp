/*
 * Builds the light and dark themes and turns them into what Qt can apply: fonts, a palette and a
 * style sheet. theme() takes the seed colours, puts the brand's roles over them and sets the
 * shadow colour; palette() and styleSheet() then read that object's colours and metrics. One type
 * scale table feeds the fonts, the style names and the style sheet, so a size changed there
 * reaches painted and styled text alike. The setText functions put a dynamic property on a widget
 * for the style sheet's selectors to match, so the names on both sides must agree.
 */
#include "ui/core/themes/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <array>

namespace {

struct TypeScaleEntry
{
    TextStyle style;
    const char *name;
    int pixelSize;
    QFont::Weight weight;
};

// Sizes of the Material 3 type scale; titles and labels a step heavier so the
// hierarchy reads well at desktop sizes.
constexpr std::array<TypeScaleEntry, 13> typeScale{{
    {TextStyle::DisplaySmall, "displaySmall", 36, QFont::Normal},
    {TextStyle::HeadlineLarge, "headlineLarge", 32, QFont::Normal},
    {TextStyle::HeadlineMedium, "headlineMedium", 28, QFont::Normal},
    {TextStyle::HeadlineSmall, "headlineSmall", 24, QFont::Normal},
    {TextStyle::TitleLarge, "titleLarge", 22, QFont::Normal},
    {TextStyle::TitleMedium, "titleMedium", 16, QFont::DemiBold},
    {TextStyle::TitleSmall, "titleSmall", 14, QFont::DemiBold},
    {TextStyle::BodyLarge, "bodyLarge", 16, QFont::Normal},
    {TextStyle::BodyMedium, "bodyMedium", 14, QFont::Normal},
    {TextStyle::BodySmall, "bodySmall", 12, QFont::Normal},
    {TextStyle::LabelLarge, "labelLarge", 14, QFont::Medium},
    {TextStyle::LabelMedium, "labelMedium", 12, QFont::Medium},
    {TextStyle::LabelSmall, "labelSmall", 11, QFont::Medium},
}};

// Looks up by position, not by the style field, so the rows must keep TextStyle's order and
// number. TitleLarge, for one, has the value 4 and takes the fifth row, 22 px. A style added to
// the enum without its row here would shift the later ones or read past the end of the table.
const TypeScaleEntry &entryFor(TextStyle style)
{
    return typeScale[static_cast<std::size_t>(style)];
}

// Writes a colour as style sheet text. An opaque one becomes #rrggbb, as HexRgb leaves the alpha
// out; any other keeps its alpha as a number from 0 to 255. An opaque colour taken to 0.38 by
// withOpacity() ends in 97.
QString rgba(const QColor &color)
{
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Relies on QFont::Weight holding the same numbers as CSS font weights, so a plain cast is enough.
int cssWeight(QFont::Weight weight)
{
    return static_cast<int>(weight);
}

// The brand's replacements of the derived roles.
void applyOverrides(ColorScheme &c, ThemeBrightness brightness)
{
    // Both branches set the same seven roles; the rest, onPrimary among them, stay as the seed
    // scheme gave them. Text in onPrimary lands on the primary chosen here, so a new value has to
    // keep enough contrast with it. The leading FF is the alpha byte, which fromRgba() keeps: 00
    // would make the colour fully transparent.
    if (brightness == ThemeBrightness::Light) {
        c.primary = QColor::fromRgba(0xFF8F251C);
        c.secondary = QColor::fromRgba(0xFFD95B2B);
        c.tertiary = QColor::fromRgba(0xFFB97923);
        c.surface = QColor::fromRgba(0xFFFFF8ED);
        c.surfaceContainerLow = QColor::fromRgba(0xFFF8EBD8);
        c.surfaceContainerHighest = QColor::fromRgba(0xFFF0DFC7);
        c.outlineVariant = QColor::fromRgba(0xFFD8BE9F);
    } else {
        c.primary = QColor::fromRgba(0xFFFF9A76);
        c.secondary = QColor::fromRgba(0xFFFFB08C);
        c.tertiary = QColor::fromRgba(0xFFE7B66B);
        c.surface = QColor::fromRgba(0xFF191512);
        c.surfaceContainerLow = QColor::fromRgba(0xFF241E1A);
        c.surfaceContainerHighest = QColor::fromRgba(0xFF332A24);
        c.outlineVariant = QColor::fromRgba(0xFF5B4940);
    }
}

} // namespace

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor overlaid(const QColor &base, const QColor &layer, qreal opacity)
{
    auto mix = [opacity](qreal a, qreal b) { return a * (1 - opacity) + b * opacity; };
    return QColor::fromRgbF(mix(base.redF(), layer.redF()), mix(base.greenF(), layer.greenF()),
                            mix(base.blueF(), layer.blueF()), base.alphaF());
}

AppTheme AppTheme::light()
{
    return theme(ThemeBrightness::Light);
}

AppTheme AppTheme::dark()
{
    return theme(ThemeBrightness::Dark);
}

AppTheme AppTheme::theme(ThemeBrightness brightness)
{
    AppTheme t;
    t.brightness = brightness;
    t.colors = brightness == ThemeBrightness::Light ? seedSchemeLight() : seedSchemeDark();
    // Has to follow the seed scheme, whose assignment would overwrite the brand's roles.
    applyOverrides(t.colors, brightness);
    // withOpacity() multiplies, so the colour starts at full alpha to end at 0.16. ThemeMetrics
    // gives shadowColor no value of its own, so metrics made without theme() hold an invalid
    // colour here.
    t.metrics.shadowColor = withOpacity(QColor::fromRgba(0xFF3B2118), 0.16);
    return t;
}

// Copies the application font and changes just its size and weight, so the family and the shaping
// strategy carry over. Both values come from the table the style sheet uses, which keeps painted
// text in step with labels. Emphasis is a widget property and not part of this font.
QFont AppTheme::font(TextStyle style) const
{
    const auto &entry = entryFor(style);
    QFont f = QApplication::font();
    f.setPixelSize(entry.pixelSize);
    f.setWeight(entry.weight);
    return f;
}

QFont AppTheme::baseFont()
{
    // The family read here becomes the fallback after Inter, so the application font must still be
    // the desktop's own at this point.
    QFont f = QGuiApplication::font();
    f.setFamilies({QStringLiteral("Inter"), f.family()});
    // Leaves out shaping that is merely cosmetic; scripts that need it to be written correctly
    // still get it.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPixelSize(entryFor(TextStyle::BodyMedium).pixelSize);
    return f;
}

// Reads the same table as styleSheet(), so the name a widget carries is the one its selector looks
// for.
QString textStyleName(TextStyle style)
{
    return QString::fromLatin1(entryFor(style).name);
}

namespace {

// The style sheet reads the text properties when it polishes a widget. One
// polished already is polished again; one not polished yet (being built)
// takes them with its first polish, before it is first shown.
void restyle(QWidget *widget)
{
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // A changed dynamic property does not by itself make Qt match the selectors again.
        // unpolish() drops what was worked out for the widget, so polish() starts from the new
        // values.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

} // namespace

void setTextStyle(QWidget *widget, TextStyle style)
{
    widget->setProperty("textStyle", textStyleName(style));
    restyle(widget);
}

// Both emphases share one property, so a later call replaces the earlier one: bold and then italic
// leaves italic alone. Neither value takes an emphasis away again.
void setTextEmphasis(QWidget *widget, TextEmphasis emphasis)
{
    widget->setProperty("textEmphasis", emphasis == TextEmphasis::Bold ? QStringLiteral("bold") : QStringLiteral("italic"));
    restyle(widget);
}

void setTextTone(QWidget *widget, TextTone tone)
{
    // Indexed by TextTone's value, so the order must follow the enum: Error is 3 and gives
    // "error". No rule in styleSheet() names "normal", so it falls back to the plain QLabel colour
    // and undoes an earlier tone. The tone rules name QLabel, so they do not colour other kinds of
    // widget.
    static const char *const names[] = {"normal", "variant", "primary", "error"};
    widget->setProperty("textTone", QString::fromLatin1(names[static_cast<int>(tone)]));
    restyle(widget);
}

QPalette AppTheme::palette() const
{
    const ColorScheme &c = colors;
    QPalette p;
    // QPalette::All writes the active, inactive and disabled groups at once. The disabled colours
    // are therefore set after these calls, which would otherwise overwrite them.
    auto setAll = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, c.surface);
    setAll(QPalette::WindowText, c.onSurface);
    // The style sheet fills input fields with this same role, so the two should change together.
    setAll(QPalette::Base, c.surfaceContainerHighest);
    setAll(QPalette::AlternateBase, c.surfaceContainerLow);
    setAll(QPalette::Text, c.onSurface);
    setAll(QPalette::Button, c.surfaceContainerLow);
    setAll(QPalette::ButtonText, c.onSurface);
    setAll(QPalette::BrightText, c.onError);
    setAll(QPalette::Highlight, c.primary);
    setAll(QPalette::HighlightedText, c.onPrimary);
    setAll(QPalette::Link, c.primary);
    setAll(QPalette::LinkVisited, c.tertiary);
    setAll(QPalette::PlaceholderText, c.onSurfaceVariant);
    setAll(QPalette::ToolTipBase, c.inverseSurface);
    setAll(QPalette::ToolTipText, c.onInverseSurface);
    setAll(QPalette::Light, c.surfaceContainerLowest);
    setAll(QPalette::Midlight, c.surfaceContainerHigh);
    setAll(QPalette::Mid, c.outlineVariant);
    setAll(QPalette::Dark, c.outline);
    setAll(QPalette::Shadow, c.shadow);

    // Disabled text and fills are both on-surface made fainter, 0.38 for text and 0.12 for fills.
    // The style sheet takes its disabled colours from the same two metrics.
    const QColor disabledText = withOpacity(c.onSurface, metrics.disabledContentOpacity);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(c.onSurface, metrics.disabledContainerOpacity));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(c.onSurface, metrics.disabledContainerOpacity));
    return p;
}

// Joins the rules block by block, and their order is part of the result: where two matching
// selectors weigh the same, the later rule wins. Move a block only after checking which earlier
// rules it overrides.
QString AppTheme::styleSheet() const
{
    const ColorScheme &c = colors;
    // Lengths from here go into the rules as px. Some belong together: a buttonRadius of 20 is
    // half the buttonHeight of 40, which gives a button of that height fully round ends.
    const ThemeMetrics &m = metrics;
    // Each arg() call fills the lowest markers still left, wherever they stand in the text, so
    // arguments must follow the numbers. In the input block two colours take %1 and %2, the radius
    // %3, the height %4, and so on up to the last call, which puts "dark" or "light" into %12 in
    // the picture paths. Two digits are read as one number, so %12 is not %1 followed by a 2.
    QString css;
    css.reserve(6000);

    // Type scale: QLabel[textStyle="titleLarge"] …
    for (const auto &entry : typeScale) {
        // Gives one rule a style, such as font-size: 16px for "titleMedium". As an attribute
        // selector it outweighs a plain type rule, so a textStyle set on a push button wins over
        // the 14px given to QPushButton below.
        css += QStringLiteral("*[textStyle=\"%1\"] { font-size: %2px; font-weight: %3; }\n")
                   .arg(QLatin1String(entry.name))
                   .arg(entry.pixelSize)
                   .arg(cssWeight(entry.weight));
    }
    // After the type scale, so an emphasis overrides its style's weight.
    css += QStringLiteral("*[textEmphasis=\"bold\"] { font-weight: 700; }\n"
                          "*[textEmphasis=\"italic\"] { font-style: italic; }\n");
    css += QStringLiteral("QLabel { color: %1; background: transparent; }\n").arg(rgba(c.onSurface));
    // The tone selectors and QLabel:disabled weigh the same, so the disabled rule has to stay
    // last: a disabled label with the error tone then shows the faint on-surface colour and not
    // the error colour.
    css += QStringLiteral("QLabel[textTone=\"variant\"] { color: %1; }\n"
                          "QLabel[textTone=\"primary\"] { color: %2; }\n"
                          "QLabel[textTone=\"error\"] { color: %3; }\n"
                          "QLabel:disabled { color: %4; }\n")
               .arg(rgba(c.onSurfaceVariant), rgba(c.primary), rgba(c.error),
                    rgba(withOpacity(c.onSurface, m.disabledContentOpacity)));

    // Filled input fields: no visible border in any state. Their text takes
    // the palette's (on-surface) and their placeholder the palette's
    // on-surface-variant: a colour here would also make the placeholder that
    // colour at half opacity, under the contrast body text needs. The arrows
    // are WebP pictures: the toolkit finds a named picture's reader by its
    // suffix among the format plugins, and a PNG (read by Qt itself) makes it
    // load every plugin to ask; the WebP reader is loaded anyway.
    css += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {"
               " background: %1; border: none; border-radius: %3px;"
               " padding: 0px 16px; min-height: %4px; selection-background-color: %5;"
               " selection-color: %6; }\n"
               "QPlainTextEdit, QTextEdit { padding: 10px 12px; }\n"
               "QComboBox::drop-down, QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {"
               " background: transparent; border: none; width: 32px; }\n"
               "QComboBox::down-arrow, QAbstractSpinBox::down-arrow {"
               " image: url(:/assets/ui/chevron-down-%12.webp); width: 14px; height: 14px; }\n"
               "QAbstractSpinBox::up-arrow { image: url(:/assets/ui/chevron-up-%12.webp); width: 14px; height: 14px; }\n"
               "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled,"
               " QComboBox:disabled { background: %7; color: %8; }\n"
               "QComboBox QAbstractItemView { background: %9; color: %2; border: none;"
               " selection-background-color: %10; selection-color: %11; outline: 0; }\n"
               // An editor inside a box that draws the field itself, under its floating label.
               "*[editorInBox=\"true\"] QLineEdit, *[editorInBox=\"true\"] QComboBox { background: transparent;"
               " border: none; padding: 0px; min-height: 26px; }\n")
               .arg(rgba(c.surfaceContainerHighest), rgba(c.onSurface))
               .arg(m.inputRadius)
               .arg(m.inputHeight)
               .arg(rgba(c.primary), rgba(c.onPrimary),
                    rgba(withOpacity(c.onSurface, m.disabledContainerOpacity)),
                    rgba(withOpacity(c.onSurface, m.disabledContentOpacity)), rgba(c.surfaceContainer),
                    rgba(c.secondaryContainer), rgba(c.onSecondaryContainer))
               .arg(isDark() ? QStringLiteral("dark") : QStringLiteral("light"));

    // Buttons: filled (default), tonal, outlined and text.
    css += QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
               " min-height: %4px; padding: 0px 24px; font-size: 14px; font-weight: 500; }\n"
               "QPushButton:hover { background: %5; }\n"
               "QPushButton:pressed { background: %6; }\n"
               "QPushButton:disabled { background: %7; color: %8; }\n")
               .arg(rgba(c.primary), rgba(c.onPrimary))
               .arg(m.buttonRadius)
               .arg(m.buttonHeight)
               .arg(rgba(overlaid(c.primary, c.onPrimary, m.hoverOpacity)),
                    rgba(overlaid(c.primary, c.onPrimary, m.pressedOpacity)),
                    rgba(withOpacity(c.onSurface, m.disabledContainerOpacity)),
                    rgba(withOpacity(c.onSurface, m.disabledContentOpacity)));
    // These refine the plain QPushButton rules by the buttonStyle property. A background replaces
    // the one before it, so the tonal hover colour is blended into the fill with overlaid().
    // Outlined and text buttons have no fill; theirs is primary at 0.08 or 0.10 opacity, and the
    // page shows through. A pressed button is usually hovered too, and both rules weigh the same,
    // so their :pressed comes after :hover.
    css += QStringLiteral(
               "QPushButton[buttonStyle=\"tonal\"] { background: %1; color: %2; }\n"
               "QPushButton[buttonStyle=\"tonal\"]:hover { background: %3; }\n"
               "QPushButton[buttonStyle=\"outlined\"] { background: transparent; color: %4;"
               " border: 1px solid %5; }\n"
               "QPushButton[buttonStyle=\"outlined\"]:hover, QPushButton[buttonStyle=\"text\"]:hover"
               " { background: %6; }\n"
               "QPushButton[buttonStyle=\"outlined\"]:pressed, QPushButton[buttonStyle=\"text\"]:pressed"
               " { background: %7; }\n"
               "QPushButton[buttonStyle=\"text\"] { background: transparent; color: %4; padding: 0px 12px; }\n"
               "QPushButton[buttonStyle=\"outlined\"]:disabled, QPushButton[buttonStyle=\"text\"]:disabled"
               " { background: transparent; color: %8; border-color: %9; }\n"
               "QPushButton:focus { outline: none; }\n")
               .arg(rgba(c.secondaryContainer), rgba(c.onSecondaryContainer),
                    rgba(overlaid(c.secondaryContainer, c.onSecondaryContainer, m.hoverOpacity)),
                    rgba(c.primary), rgba(c.outline), rgba(withOpacity(c.primary, m.hoverOpacity)),
                    rgba(withOpacity(c.primary, m.pressedOpacity)),
                    rgba(withOpacity(c.onSurface, m.disabledContentOpacity)),
                    rgba(withOpacity(c.onSurface, m.disabledContainerOpacity)));

    // Dividers drawn as frames, menus, tool tips, scroll bars.
    css += QStringLiteral(
               "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; background: %1; border: none;"
               " max-height: 1px; }\n"
               "QFrame[frameShape=\"5\"] { max-height: 16777215px; max-width: 1px; }\n"
               "QToolTip { background: %2; color: %3; border: none; padding: 4px 8px; border-radius: 4px; }\n"
               "QMenu { background: %4; color: %5; border: none; border-radius: 4px; padding: 8px 0px; }\n"
               "QMenu::item { padding: 8px 24px 8px 16px; }\n"
               "QMenu::item:selected { background: %6; }\n"
               "QScrollArea { background: transparent; border: none; }\n"
               "QScrollArea > QWidget > QWidget { background: transparent; }\n"
               "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }\n"
               "QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }\n"
               "QScrollBar::handle { background: %7; border-radius: 4px; min-height: 32px; min-width: 32px; }\n"
               "QScrollBar::handle:vertical { margin: 0px 2px; }\n"
               "QScrollBar::handle:horizontal { margin: 2px 0px; }\n"
               "QScrollBar::handle:hover { background: %8; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n"
               "QProgressBar { background: %9; border: none; border-radius: 2px; max-height: 4px; }\n"
               "QProgressBar::chunk { background: %10; border-radius: 2px; }\n")
               .arg(rgba(c.outlineVariant), rgba(c.inverseSurface), rgba(c.onInverseSurface),
                    rgba(c.surfaceContainer), rgba(c.onSurface),
                    rgba(withOpacity(c.onSurface, m.hoverOpacity)), rgba(c.outlineVariant), rgba(c.outline),
                    rgba(c.secondaryContainer), rgba(c.primary));
    // In the last block the rule for frameShape 5 alone must follow the one it shares with 4: it
    // lifts the 1px height limit set there and limits the width instead. The string holds fixed
    // colours and sizes, so a change of theme needs a new one.
    return css;
}
