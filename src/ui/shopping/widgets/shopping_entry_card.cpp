/*
 * Shows one shopping list entry as a card and turns clicks on its controls into signals, without
 * changing the entry itself. The constructor builds the controls once; retranslate() then fills in
 * whatever depends on the entry or the language. It runs again when setEntry() brings a different
 * entry and when the language changes, reading the stored _entry each time. A toggle therefore
 * becomes visible only after the owner has handled the request and passed the changed entry back.
 */
#include "ui/shopping/widgets/shopping_entry_card.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/kit_icons.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/core/widgets/shopping_check_mark.h"
#include "ui/core/widgets/shopping_item_marks.h"
#include "ui/shopping/texts/shopping_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::shopping;

namespace {

constexpr int checkSize = 36;
constexpr int editIconSize = 24;

// The round check control of a line, its mark a child on top: a round state
// layer behind the mark while hovered, pressed or focused, and the focus ring
// round it when the keyboard reached it.
class ShoppingCheckControl : public ClickableWidget
{
public:
    explicit ShoppingCheckControl(QWidget *parent)
        : ClickableWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &c = appTheme().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        // At zero opacity there is nothing to fill. The ring is painted after the layer so that
        // the layer does not tint it.
        if (const qreal layer = stateLayerOpacity(); layer > 0) {
            painter.fillPath(circle, withOpacity(isChecked() ? c.primary : c.onSurface, layer));
        }
        paintFocusRing(painter, circle);
    }
};

} // namespace

ShoppingEntryCard::ShoppingEntryCard(const ShoppingListEntry &entry, QWidget *parent)
    : CardFrame(Variant::Outlined, parent)
{
    // The key goes into the object names here only; setEntry() does not rename anything, so a card
    // should keep to entries with the same key.
    const QString key = entry.normalizedKey;
    setObjectName(QStringLiteral("shopping-entry-") + key);
    setPadding(10);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(12);

    _check = new ShoppingCheckControl(this);
    _check->setObjectName(QStringLiteral("shopping-toggle-") + key);
    // The control is 36 + 8 = 44 pixels wide and high; the mark at (4, 4) leaves a 4 pixel rim on
    // each side where the state layer shows.
    _check->setFixedSize(checkSize + 8, checkSize + 8);
    _check->setCheckable(true);
    _check->setAccessibleRole(QAccessible::Button);
    _mark = new ShoppingCheckMark(entry.isChecked, checkSize, _check);
    _mark->move(4, 4);
    // A click asks for the change; the control shows the line's state until
    // the line itself changes, so a write that fails leaves it as it was.
    connect(_check, &ClickableWidget::clicked, this, [this] {
        // The state is put back before the signal goes out, so this handler touches nothing of the
        // card after the receivers have run.
        _check->setChecked(_entry.isChecked);
        emit toggleRequested();
    });
    row->addWidget(_check, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    setTextStyle(_text, TextStyle::TitleMedium);
    texts->addWidget(_text);
    _source = new QLabel(this);
    _source->setTextFormat(Qt::PlainText);
    _source->setWordWrap(true);
    setTextStyle(_source, TextStyle::BodySmall);
    setTextTone(_source, TextTone::Variant);
    texts->addWidget(_source);
    row->addLayout(texts, 1);

    _edit = new QPushButton(this);
    _edit->setObjectName(QStringLiteral("shopping-edit-") + key);
    _edit->setProperty("buttonStyle", QStringLiteral("text"));
    _edit->setIconSize(QSize(editIconSize, editIconSize));
    connect(_edit, &QPushButton::clicked, this, &ShoppingEntryCard::editRequested);
    row->addWidget(_edit, 0, Qt::AlignVCenter);
    _delete = new QPushButton(this);
    _delete->setObjectName(QStringLiteral("shopping-delete-") + key);
    _delete->setProperty("buttonStyle", QStringLiteral("text"));
    connect(_delete, &QPushButton::clicked, this, &ShoppingEntryCard::deleteRequested);
    row->addWidget(_delete, 0, Qt::AlignVCenter);

    // Filling comes last because retranslate() uses the mark, both labels and all three controls.
    _entry = entry;
    retranslate();
}

void ShoppingEntryCard::setEntry(const ShoppingListEntry &entry)
{
    // An equal entry leaves the labels and their layout alone, so a column that caches card
    // heights has no reason to measure this card again.
    if (entry == _entry) {
        return;
    }
    _entry = entry;
    retranslate();
}

// Enabling is separate from the entry: setEntry() does not lift it, so the caller must pass false
// when the operation ends.
void ShoppingEntryCard::setBusy(bool busy)
{
    _check->setEnabled(!busy);
    _edit->setEnabled(!busy);
    _delete->setEnabled(!busy);
}

void ShoppingEntryCard::holdPresses()
{
    for (QWidget *control :
         {static_cast<QWidget *>(_check), static_cast<QWidget *>(_edit), static_cast<QWidget *>(_delete)}) {
        press_guard::hold(control);
    }
}

// Manual lines are worded as the user's own, with a recipe count added if recipes contributed too:
// no source gives the plain text, two give the pattern with 2. Other lines name the recipe when
// there is exactly one, which also makes front() valid, and otherwise show the count.
QString ShoppingEntryCard::sourceText(const ShoppingListEntry &entry)
{
    const qsizetype recipes = entry.sources.size();
    if (entry.isManual) {
        return recipes == 0 ? localized(t::addedByYou) : localizedCount(t::addedByYouAlsoPattern, recipes);
    }
    if (recipes == 1) {
        return localized(t::fromRecipePattern).arg(entry.sources.front().recipeTitle.resolve(Localization::instance().locale()));
    }
    return localizedCount(t::fromRecipesPattern, recipes);
}

void ShoppingEntryCard::changeEvent(QEvent *event)
{
    // setEntry() would skip an unchanged entry, so a new language has to refill the texts
    // directly.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    CardFrame::changeEvent(event);
}

void ShoppingEntryCard::retranslate()
{
    _mark->setChecked(_entry.isChecked);
    _check->setChecked(_entry.isChecked);
    // The spoken name says what a press will do, not the present state: an unchecked "Salt" reads
    // as the markDone text, then ": Salt".
    _check->setAccessibleName(localized(_entry.isChecked ? t::returnToList : t::markDone) + QStringLiteral(": ")
                              + _entry.rawText);
    _text->setText(_entry.rawText);
    // The application style sheet sets the labels' fonts, so the strike goes through it too.
    _text->setStyleSheet(_entry.isChecked ? QStringLiteral("text-decoration: line-through;") : QString());
    _source->setText(sourceText(_entry));
    // Visibility is set on each fill, so an entry that becomes manual or stops being so gains or
    // loses the button.
    _edit->setVisible(_entry.isManual);
    _edit->setText(localized(t::edit));
    _edit->setIcon(paintedIcon(editIconSize, devicePixelRatioF(), [](QPainter &painter, qreal side) {
        ShoppingEditMark::paintMark(painter, side, AccentPictogram::themeColors(false));
    }));
    _delete->setText(localized(t::deleteItem));
}
