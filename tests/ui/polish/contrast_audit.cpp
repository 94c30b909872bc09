#include "contrast_audit.h"

#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/tabular_label.h"
#include "ui/settings/widgets/selectable_value_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The pixels of `rect` (window coordinates) in the rendered window.
std::vector<QRgb> pixelsIn(const QImage &image, const QRect &rect, qreal ratio)
{
    const QRect scaled = QRect(QPoint(std::lround(rect.left() * ratio), std::lround(rect.top() * ratio)),
                               QSize(std::lround(rect.width() * ratio), std::lround(rect.height() * ratio)))
                             .intersected(image.rect());
    std::vector<QRgb> pixels;
    pixels.reserve(std::size_t(std::max(0, scaled.width() * scaled.height())));
    for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = scaled.left(); x <= scaled.right(); ++x) {
            pixels.push_back(line[x] | 0xFF000000u);
        }
    }
    return pixels;
}

// The most frequent colour, with each channel cut to five bits so that a
// faint texture counts as one colour.
QColor dominantColour(const std::vector<QRgb> &pixels)
{
    QHash<QRgb, int> counts;
    QHash<QRgb, QRgb> example;
    for (QRgb pixel : pixels) {
        const QRgb key = pixel & 0xFFF8F8F8u;
        ++counts[key];
        example.insert(key, pixel);
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(example.value(best));
}

// The painted pixel that stands out most from `background`: the ink of a
// custom-painted label or icon.
QColor inkAgainst(const std::vector<QRgb> &pixels, const QColor &background)
{
    QColor ink = background;
    double best = 1;
    for (QRgb pixel : pixels) {
        const QColor colour = QColor::fromRgb(pixel);
        const double ratio = contrastRatio(colour, background);
        if (ratio > best) {
            best = ratio;
            ink = colour;
        }
    }
    return ink;
}

struct Measured
{
    QColor background;
    double ratio = 1;
    bool uniform = true;
};

// The colour under a text drawn in `ink`: text and its anti-aliased edges
// cover at most a third of a widget's box, so the pixel at the 70th
// percentile of contrast against the ink lies in the background. A picture
// or gradient under the text shows as a wide spread of contrasts.
Measured measureAgainst(const std::vector<QRgb> &pixels, const QColor &ink)
{
    struct Sample
    {
        double ratio;
        QRgb pixel;
    };
    std::vector<Sample> samples;
    samples.reserve(pixels.size());
    for (QRgb pixel : pixels) {
        samples.push_back({contrastRatio(QColor::fromRgb(pixel), ink), pixel});
    }
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.ratio < b.ratio; });
    auto at = [&samples](double share) {
        return samples[std::min(samples.size() - 1, std::size_t(share * double(samples.size())))];
    };
    Measured measured;
    const Sample chosen = at(0.70);
    measured.background = QColor::fromRgb(chosen.pixel);
    measured.ratio = chosen.ratio;
    measured.uniform = at(0.95).ratio / at(0.45).ratio <= 1.15;
    return measured;
}

QString plainText(const QString &text)
{
    const QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return plain.simplified();
}

QString widgetName(const QWidget *widget)
{
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? className : className + QLatin1Char('#') + widget->objectName();
}

QString namedPath(const QWidget *widget, const QWidget *window)
{
    QStringList names;
    for (const QWidget *at = widget->parentWidget(); at && at != window; at = at->parentWidget()) {
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_"))) {
            names.prepend(at->objectName());
        }
    }
    return names.join(QLatin1Char('/'));
}

// What a widget shows as text, with the colour it draws it in; none when it
// shows no text. A custom-painted control has no colour here: its ink is read
// from the pixels.
struct ShownText
{
    QString text;
    std::optional<QColor> colour;
};

std::optional<ShownText> shownText(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    const QColor foreground = palette.color(QPalette::Active, widget->foregroundRole());
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = plainText(label->text());
        if (text.isEmpty()) {
            return std::nullopt;
        }
        return ShownText{text, foreground};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        const QString text = button->text().remove(QLatin1Char('&')).simplified();
        if (text.isEmpty()) {
            return std::nullopt;
        }
        return ShownText{text, foreground};
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        if (!field->text().isEmpty()) {
            return ShownText{field->text(), palette.color(QPalette::Active, QPalette::Text)};
        }
        if (!field->placeholderText().isEmpty()) {
            return ShownText{field->placeholderText(), palette.color(QPalette::Active, QPalette::PlaceholderText)};
        }
        return std::nullopt;
    }
    if (const auto *value = qobject_cast<const SelectableValueText *>(widget)) {
        const QString text = value->text().simplified();
        return text.isEmpty() ? std::nullopt
                              : std::optional(ShownText{text, palette.color(QPalette::Active, QPalette::Text)});
    }
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget)) {
        const QString text = edit->toPlainText().simplified();
        return text.isEmpty() ? std::nullopt
                              : std::optional(ShownText{text, palette.color(QPalette::Active, QPalette::Text)});
    }
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget)) {
        const QString text = edit->toPlainText().simplified();
        return text.isEmpty() ? std::nullopt
                              : std::optional(ShownText{text, palette.color(QPalette::Active, QPalette::Text)});
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
        return combo->currentText().isEmpty()
                   ? std::nullopt
                   : std::optional(ShownText{combo->currentText(), palette.color(QPalette::Active, QPalette::Text)});
    }
    if (const auto *tabular = qobject_cast<const TabularLabel *>(widget)) {
        if (tabular->text().isEmpty()) {
            return std::nullopt;
        }
        return ShownText{tabular->text(), TabularLabel::toneColor(tabular->tone())};
    }
    return std::nullopt;
}

// The kit's controls that paint their own label (chips, segments, choice
// rows, filter pills, check rows, step numbers).
bool paintsOwnLabel(const QWidget *widget)
{
    for (const char *name : {"Chip", "SegmentedButtonSegment", "ChoiceRow", "PlannerFilterPill", "PlannerCheckRow",
                             "StepNumber"}) {
        if (widget->inherits(name)) {
            return true;
        }
    }
    return false;
}

// A control drawn without text or child widgets (a switch, an icon button):
// a graphical object that needs 3:1 against what is around it.
bool isGraphicalControl(const QWidget *widget)
{
    if (!qobject_cast<const ClickableWidget *>(widget) || widget->inherits("NavigationDestinationItem")) {
        return false; // a destination's tile is a picture; its label's roles are checked with the theme
    }
    const auto children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::none_of(children.begin(), children.end(), [](const QWidget *child) { return child->isVisible(); });
}

// A role a person acts on, as assistive technology announces it.
bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Whether `widget` is part of a control that is switched off: its label need
// not be read, as WCAG exempts the text of an inactive component. A text
// that is disabled but not part of a control (a tag, a note, a label of a
// switched-off section) is still read, and is measured.
bool partOfInactiveControl(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *at = widget; at && at != window && !at->isEnabled(); at = at->parentWidget()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(at));
        if (accessible && isControlRole(accessible->role())) {
            return true;
        }
    }
    return false;
}

} // namespace

double relativeLuminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor composited(const QColor &color, const QColor &background)
{
    const qreal alpha = color.alphaF();
    auto mix = [alpha](qreal top, qreal bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(mix(color.redF(), background.redF()), mix(color.greenF(), background.greenF()),
                            mix(color.blueF(), background.blueF()));
}

bool isLargeText(const QFont &font)
{
    const QFontInfo info(font);
    const double points = info.pixelSize() * 0.75;
    return points >= 18 || (points >= 14 && info.weight() >= QFont::Bold);
}

QList<PaintedContrast> auditContrast(QWidget *window)
{
    const QPixmap grabbed = window->grab();
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = grabbed.devicePixelRatio();

    QList<PaintedContrast> found;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || partOfInactiveControl(widget, window)) {
            continue;
        }
        const QRect visible = widget->visibleRegion().boundingRect().intersected(widget->contentsRect());
        if (visible.isEmpty()) {
            continue;
        }
        const QRect box = visible.translated(widget->mapTo(window, QPoint(0, 0)));
        const std::vector<QRgb> pixels = pixelsIn(image, box, ratio);
        if (pixels.empty()) {
            continue;
        }

        PaintedContrast entry;
        std::optional<QColor> ink;
        if (const auto text = shownText(widget)) {
            entry.sample = text->text.left(48);
            ink = text->colour;
            entry.kind = isLargeText(widget->font()) ? PaintedContrast::Kind::LargeText : PaintedContrast::Kind::Text;
        } else if (paintsOwnLabel(widget)) {
            entry.sample = widget->accessibleName().left(48);
            entry.kind = isLargeText(widget->font()) ? PaintedContrast::Kind::LargeText : PaintedContrast::Kind::Text;
        } else if (isGraphicalControl(widget)) {
            entry.sample = widget->accessibleName().left(48);
            entry.kind = PaintedContrast::Kind::Icon;
        } else {
            continue;
        }

        const QColor dominant = dominantColour(pixels);
        const QColor foreground = ink ? composited(*ink, dominant) : inkAgainst(pixels, dominant);
        const Measured measured = measureAgainst(pixels, foreground);
        entry.widget = widgetName(widget);
        entry.path = namedPath(widget, window);
        entry.foreground = foreground;
        entry.background = measured.background;
        entry.ratio = measured.ratio;
        entry.uniformBackground = measured.uniform;
        found.append(entry);
    }
    return found;
}

QString describe(const PaintedContrast &contrast)
{
    static const char *const kinds[] = {"text", "large text", "icon"};
    return QStringLiteral("%1 (%2) \"%3\": %4 on %5 = %6:1 (%7, needs %8:1)%9")
        .arg(contrast.widget, contrast.path, contrast.sample, contrast.foreground.name(), contrast.background.name())
        .arg(contrast.ratio, 0, 'f', 2)
        .arg(QLatin1String(kinds[static_cast<int>(contrast.kind)]))
        .arg(contrast.required(), 0, 'f', 1)
        .arg(contrast.uniformBackground ? QString() : QStringLiteral(" over a picture or gradient"));
}
