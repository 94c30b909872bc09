/*
 * Builds and runs the modal prompt for a manual shopping line, in an add and an edit form that
 * differ only in wording, mark and the confirm button's name. A caller awaits ask(), which opens
 * the dialog and turns its outcome into a text or nothing. The confirm button and the Enter keys
 * in the field both lead to submit(), which checks the text before it accepts; cancel rejects.
 * Edits of the field refresh the counter, which is given the same limit as the field.
 */
#include "ui/shopping/widgets/manual_shopping_item_dialog.h"

#include "domain/models/shopping_list_entry.h"
#include "domain/models/text_trim.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/shopping_item_marks.h"
#include "ui/core/widgets/text_length_limit.h"
#include "ui/shopping/texts/shopping_texts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace t = texts::shopping;

namespace {

constexpr int dialogWidth = 520;
constexpr int markSize = 38;
// The field grows no taller than this many lines; longer text scrolls inside it.
constexpr int maxLines = 3;
// The stored line's bound, counted as the store counts it.
constexpr TextLimit manualItemLimit{shoppingListTextLimit, TextLengthUnit::Utf16Units};

} // namespace

ManualShoppingItemDialog::ManualShoppingItemDialog(QWidget *context, const QString &initialText, bool editing)
    : ModalOverlay(context, Placement::Centered, dialogWidth)
{
    setObjectName(QStringLiteral("shopping-manual-dialog"));
    const ThemeMetrics &m = appTheme().metrics;
    QVBoxLayout *layout = bodyLayout();

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(m.spaceS);
    if (editing) {
        titleRow->addWidget(new ShoppingEditMark(markSize, body()));
    } else {
        titleRow->addWidget(new ShoppingAddMark(markSize, body()));
    }
    auto *title = new QLabel(localized(editing ? t::editTitle : t::addTitle), body());
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    setTextStyle(title, TextStyle::HeadlineSmall);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(m.spaceM);

    auto *label = new QLabel(localized(t::itemLabel), body());
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, TextStyle::LabelLarge);
    layout->addWidget(label);
    _field = new QPlainTextEdit(body());
    _field->setObjectName(QStringLiteral("shopping-manual-input"));
    _field->setPlaceholderText(localized(t::itemHint));
    // The starting text goes in before textChanged is connected, because showCount() writes to
    // _counter, which is still null here.
    _field->setPlainText(initialText);
    limitTextLength(_field, manualItemLimit);
    // Otherwise Tab would type a tab character instead of moving on to the buttons.
    _field->setTabChangesFocus(true);
    _field->setAccessibleName(localized(t::itemLabel));
    const QFontMetrics metrics(_field->font());
    // The height needed around the text: frame and document margin on both sides, plus 4 pixels.
    // With a frame width of 1, a margin of 4 and a line spacing of 20 it is 2 * (1 + 4) + 4 = 14,
    // so the field may be 34 to 74 pixels high.
    const int frame = 2 * (_field->frameWidth() + int(_field->document()->documentMargin())) + 4;
    _field->setMinimumHeight(metrics.lineSpacing() + frame);
    _field->setMaximumHeight(maxLines * metrics.lineSpacing() + frame);
    _field->installEventFilter(this);
    connect(_field, &QPlainTextEdit::textChanged, this, &ManualShoppingItemDialog::showCount);
    layout->addWidget(_field);
    label->setBuddy(_field);

    auto *under = new QHBoxLayout;
    _error = new QLabel(localized(t::invalidItem), body());
    _error->setObjectName(QStringLiteral("shopping-manual-error"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    setTextStyle(_error, TextStyle::BodySmall);
    setTextTone(_error, TextTone::Error);
    _error->hide();
    under->addWidget(_error, 1);
    _counter = new QLabel(body());
    _counter->setObjectName(QStringLiteral("shopping-manual-counter"));
    _counter->setTextFormat(Qt::PlainText);
    setTextStyle(_counter, TextStyle::BodySmall);
    setTextTone(_counter, TextTone::Variant);
    under->addWidget(_counter, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(under);
    layout->addSpacing(m.spaceL);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(localized(t::cancel), body());
    cancel->setObjectName(QStringLiteral("shopping-cancel-manual"));
    cancel->setProperty("buttonStyle", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *confirm = new QPushButton(localized(editing ? t::saveChanges : t::addToList), body());
    confirm->setObjectName(editing ? QStringLiteral("shopping-confirm-edit-manual")
                                   : QStringLiteral("shopping-confirm-add-manual"));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &ManualShoppingItemDialog::submit);
    actions->addWidget(confirm);
    layout->addLayout(actions);

    setInitialFocus(_field);
    // The starting text was set before the connection, so the counter needs this first fill.
    showCount();
}

QString ManualShoppingItemDialog::text() const
{
    return _field->toPlainText();
}

void ManualShoppingItemDialog::submit()
{
    // The trimmed copy serves the test alone: three spaces keep the dialog open, while " salt " is
    // accepted and text() still returns it with its spaces.
    if (trimEcmaScriptWhitespace(text()).isEmpty()) {
        _error->show();
        return;
    }
    accept();
}

// The text is taken by value so that the coroutine owns its copy across the wait.
QCoro::Task<std::optional<QString>> ManualShoppingItemDialog::ask(QWidget *context, QString initialText, bool editing)
{
    AwaitedDialog dialog(new ManualShoppingItemDialog(context, initialText, editing));
    const int answer = co_await dialog.open();
    // The dialog may be gone once the wait ends, so it is tested before text() is read from it.
    if (!dialog || answer != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return dialog->text();
}

bool ManualShoppingItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter are caught before the field sees them; returning true
        // keeps a line break out of the text. Modifiers are not looked at, so Shift+Enter submits
        // as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            submit();
            return true;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

void ManualShoppingItemDialog::showCount()
{
    _counter->setText(textLengthCounter(_field->toPlainText(), manualItemLimit));
}
