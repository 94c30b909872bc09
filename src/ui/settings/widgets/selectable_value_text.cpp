/*
 * Shows a read-only text that can be selected by mouse, keyboard and assistive technology, at the
 * full height its wrapped lines need. A QTextDocument holds and lays out the text, and one
 * QTextCursor holds caret and selection. Input handlers change a copy of that cursor and hand it
 * to setTextCursor, which stores it and, if it moved, repaints and notifies accessibility.
 * Whatever alters the layout (text, wrap mode, width, font) must call fitHeight afterwards. The
 * accessible interface keeps no state and works through the widget's cursor and document.
 */
#include "ui/settings/widgets/selectable_value_text.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// What assistive technology reads: read-only text with its selection and caret.
class SelectableValueTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit SelectableValueTextAccessible(SelectableValueText *widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    // The cast holds because the factory below makes this interface for SelectableValueText
    // objects alone.
    SelectableValueText *view() const { return static_cast<SelectableValueText *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The editable text role gives readers caret and selection support; this flag tells them
        // that the text cannot be changed.
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? view()->text() : QAccessibleWidget::text(kind);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            // The cast to the second base must come before the conversion to void*: that base lies
            // at another address than the object's start, and the caller turns the pointer
            // straight back into a text interface.
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // There is at most one selection, so any index but 0, or no selection, reports the empty range
    // 0 to 0.
    void selection(int index, int *start, int *end) const override
    {
        const QTextCursor &cursor = view()->textCursor();
        *start = index == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *end = index == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    // A new selection replaces the current one, since a single cursor cannot hold two.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor cursor = view()->textCursor();
        // The caret stays where it is and the anchor joins it.
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor cursor = view()->textCursor();
        // The start becomes the anchor and the end the caret. Both are clamped because QTextCursor
        // refuses a position outside the document.
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(position));
        view()->setTextCursor(cursor);
    }
    // The end is exclusive: 2 to 5 gives the three characters at 2, 3 and 4.
    QString text(int start, int end) const override { return view()->text().mid(start, end - start); }
    int characterCount() const override { return int(view()->text().size()); }

    // Finds the paragraph that holds the offset, then the wrapped line within it, and measures
    // from the character's left edge to the next one's. Line coordinates are relative to the
    // paragraph, so its origin is added before mapping to the screen.
    QRect characterRect(int offset) const override
    {
        const QTextBlock block = view()->document()->findBlock(offset);
        const QTextLayout *layout = block.layout();
        // An offset beyond the document finds no valid block, and such a block has no layout.
        if (!layout) {
            return {};
        }
        const int inBlock = offset - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid()) {
            return {};
        }
        const QPointF origin = view()->document()->documentLayout()->blockBoundingRect(block).topLeft();
        const qreal x = line.cursorToX(inBlock);
        const qreal next = line.cursorToX(inBlock + 1);
        // At the end of a line there is no next character and the width would be 0, so at least
        // one pixel is reported.
        const QRectF rect(origin.x() + x, origin.y() + line.y(), std::max<qreal>(1, next - x), line.height());
        return QRect(view()->mapToGlobal(rect.toRect().topLeft()), rect.toRect().size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        // An exact hit gives -1 for a point that is not on text, unlike positionAt, which takes
        // the nearest position.
        return view()->document()->documentLayout()->hitTest(view()->mapFromGlobal(point), Qt::ExactHit);
    }

    void scrollToSubstring(int, int) override {} // never scrolls: the whole value is shown

    QString attributes(int offset, int *start, int *end) const override
    {
        *start = offset;
        *end = offset;
        // No formatting is reported, and the range is left empty at the offset.
        return {};
    }

private:
    // The upper bound is the count itself, since the caret may stand after the last character.
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
};

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface *selectableValueTextFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<SelectableValueText *>(object)) {
        return new SelectableValueTextAccessible(view);
    }
    return nullptr;
}

// The keys that move the caret, as a read-only text field takes them; with
// Shift they extend the selection.
struct CursorKey
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
    // True keeps the anchor, so the move extends the selection; false takes the anchor along and
    // drops it.
    bool select;
};

// keyPressEvent goes through this table in order and takes the first match. The actual keys come
// from the platform's bindings for each standard key.
constexpr CursorKey cursorKeys[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, false},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, false},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, false},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, false},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, false},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, false},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, false},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, false},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, false},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, false},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, false},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, false},
    {QKeySequence::SelectNextChar, QTextCursor::Right, true},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, true},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, true},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, true},
    {QKeySequence::SelectNextLine, QTextCursor::Down, true},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, true},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, true},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, true},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, true},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, true},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, true},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, true},
};

// A context menu entry worded as Qt's own text fields word it (and translated
// by Qt's translations), with its shortcut after a tab.
QAction *menuAction(QMenu *menu, const char *text, QKeySequence::StandardKey key, const char *icon)
{
    // Context and source text, including the ampersand, must match Qt's own exactly, or the lookup
    // finds no translation and returns the text as given.
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence shortcut(key);
    // An action without a binding on this platform gets no tab and no shortcut text.
    if (!shortcut.isEmpty()) {
        label += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    }
    QAction *action = menu->addAction(label);
    action->setObjectName(QLatin1String(icon));
    action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    return action;
}

} // namespace

SelectableValueText::SelectableValueText(QWidget *parent)
    : QWidget(parent)
    , _document(new QTextDocument(this))
{
    // A static initialiser runs once per process, so the factory is installed with the first
    // widget and not again for each one.
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(selectableValueTextFactory);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);

    _document->setUndoRedoEnabled(false);
    // Without a margin, document and widget coordinates are the same. Painting and hit testing
    // rely on this and apply no offset.
    _document->setDocumentMargin(0);
    _document->setDefaultFont(font());
    _cursor = QTextCursor(_document);
    // The value takes focus by a click but is no stop when tabbing through the page.
    setFocusPolicy(Qt::ClickFocus);
#ifndef QT_NO_CURSOR
    setCursor(Qt::IBeamCursor);
#endif
    setAttribute(Qt::WA_KeyCompression);
}

SelectableValueText::~SelectableValueText() = default;

QString SelectableValueText::text() const
{
    return _document->toPlainText();
}

void SelectableValueText::setText(const QString &text)
{
    // Setting the same text again keeps the user's selection and caret.
    if (text == this->text()) {
        return;
    }
    _document->setPlainText(text);
    // Both cursors start afresh, so neither the selection nor a remembered word from the old text
    // carries over.
    _cursor = QTextCursor(_document);
    _wordSelectedOnDoubleClick = QTextCursor();
    fitHeight();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, text);
        QAccessible::updateAccessibility(&changed);
    }
}

void SelectableValueText::setWrapMode(QTextOption::WrapMode mode)
{
    // Changing a copy of the present option keeps its other settings, such as alignment.
    QTextOption option = _document->defaultTextOption();
    option.setWrapMode(mode);
    _document->setDefaultTextOption(option);
    fitHeight();
    update();
}

QString SelectableValueText::selectedText() const
{
    // The document marks line and paragraph breaks with their own characters.
    QString text = _cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // toPlainText makes the same replacement, so a copied selection agrees with text().
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

void SelectableValueText::selectAll()
{
    QTextCursor cursor(_document);
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    offerPrimarySelection();
}

void SelectableValueText::copy() const
{
    // Without a selection the clipboard keeps what it holds.
    if (_cursor.hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

void SelectableValueText::setTextCursor(const QTextCursor &cursor)
{
    // The anchor is compared too, because a selection can change while the caret stays put.
    const bool changed = cursor.position() != _cursor.position() || cursor.anchor() != _cursor.anchor();
    _cursor = cursor;
    if (changed) {
        selectionChanged();
    }
}

int SelectableValueText::heightForWidth(int width) const
{
    if (!qFuzzyCompare(_document->textWidth(), qreal(width))) {
        // Although const, this lays the document out again, and the width asked for last stays in
        // force for painting and hit testing. The comparison saves that work when the width is
        // unchanged.
        _document->setTextWidth(width);
    }
    // A fraction is rounded up so that the last line is not cut: 33.2 becomes 34. An empty value
    // still gets one line's height.
    return std::max(int(std::ceil(_document->size().height())), fontMetrics().height());
}

QSize SelectableValueText::sizeHint() const
{
    // As wide as a text field's own hint: six lines' height.
    const int line = std::max(10, fontMetrics().height());
    // A font height of 16 gives a width of 96; the height is what the text needs at the widget's
    // present width, not at the hinted one.
    return QSize(6 * line, heightForWidth(width()));
}

QSize SelectableValueText::minimumSizeHint() const
{
    return QSize(fontMetrics().height(), fontMetrics().height());
}

void SelectableValueText::fitHeight()
{
    // A fixed height makes layouts give the text all its lines, so nothing has to scroll.
    setFixedHeight(heightForWidth(width()));
}

void SelectableValueText::selectionChanged()
{
    update();
    if (QAccessible::isActive()) {
        // A selection is reported with its range and caret; a bare caret move has an event of its
        // own.
        if (_cursor.hasSelection()) {
            QAccessibleTextSelectionEvent selection(this, _cursor.selectionStart(), _cursor.selectionEnd());
            selection.setCursorPosition(_cursor.position());
            QAccessible::updateAccessibility(&selection);
        } else {
            QAccessibleTextCursorEvent moved(this, _cursor.position());
            QAccessible::updateAccessibility(&moved);
        }
    }
}

int SelectableValueText::positionAt(const QPointF &point) const
{
    const int position = _document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // The hit test gives -1 when it finds no position, which a cursor could not take.
    return position < 0 ? 0 : position;
}

void SelectableValueText::moveCursorTo(int position, bool keepAnchor)
{
    QTextCursor cursor = _cursor;
    // Keeping the anchor stretches the selection to the new position; moving it leaves a bare
    // caret.
    cursor.setPosition(position, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

void SelectableValueText::offerPrimarySelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // This is the separate selection clipboard, pasted with the middle button on X11, for example.
    // Platforms without one are skipped, and the ordinary clipboard is left to copy().
    if (_cursor.hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

bool SelectableValueText::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Copy and select all are the value's own while it has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes Qt deliver the key as a normal press, which
            // keyPressEvent handles, instead of triggering a window's shortcut with the same keys.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SelectableValueText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = event->rect();
    if (hasFocus()) {
        context.cursorPosition = _cursor.position(); // a steady caret where the keys move
    }
    if (_cursor.hasSelection()) {
        // The selection stays visible without focus, in the palette's inactive colours.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = _cursor;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        // Some styles paint selected lines across the full width, so the style is asked.
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this)) {
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        }
        context.selections.append(selection);
    }
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    _document->documentLayout()->draw(&painter, context);
}

void SelectableValueText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text differently. Setting the height may cause another resize, but at
    // the same width it yields the same height, so this settles.
    fitHeight();
}

void SelectableValueText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // Qt has no triple click event, so a press counts as the third click when it comes soon enough
    // after a double click and close to it. With an interval of 400 ms and a double click at 1000,
    // a press at 1300 counts and one at 1400 does not. A time of -1 means no double click is
    // pending.
    const bool thirdClick =
        _lastDoubleClickAt >= 0
        && qint64(event->timestamp()) - _lastDoubleClickAt < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (point - _doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    // Cleared on each left press, so a fourth click is an ordinary one and a later drag selects by
    // characters again.
    _lastDoubleClickAt = -1;
    _wordSelectedOnDoubleClick = QTextCursor();
    if (thirdClick) {
        QTextCursor cursor = _cursor;
        // A block is a whole paragraph, so all its wrapped lines are selected and not just the one
        // clicked.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        // The selection is complete, so moving the mouse before the release must not alter it.
        _selectingByMouse = false;
        offerPrimarySelection();
        return;
    }
    // With Shift held, the click extends the selection from its present anchor.
    moveCursorTo(positionAt(point), event->modifiers() & Qt::ShiftModifier);
    _selectingByMouse = true;
}

void SelectableValueText::mouseMoveEvent(QMouseEvent *event)
{
    if (!_selectingByMouse || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const int position = positionAt(event->position());
    if (_wordSelectedOnDoubleClick.hasSelection()) {
        // After a double click the selection grows by whole words.
        QTextCursor word(_document);
        word.setPosition(position);
        QTextCursor cursor = _cursor;
        // The double-clicked word stays selected whichever way the drag goes, because the anchor
        // moves to its far end. In "one two three" with "two" (4 to 7) selected, dragging to 1
        // anchors at 7 and selects 0 to 7; dragging to 10 anchors at 4 and selects 4 to 13.
        if (position < _wordSelectedOnDoubleClick.selectionStart()) {
            word.movePosition(QTextCursor::StartOfWord);
            cursor.setPosition(_wordSelectedOnDoubleClick.selectionEnd());
        } else {
            word.movePosition(QTextCursor::EndOfWord);
            cursor.setPosition(_wordSelectedOnDoubleClick.selectionStart());
        }
        cursor.setPosition(word.position(), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return;
    }
    moveCursorTo(position, true);
}

void SelectableValueText::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is already off after a third click, which offered its selection on the press.
    if (event->button() == Qt::LeftButton && _selectingByMouse) {
        _selectingByMouse = false;
        offerPrimarySelection();
    }
}

// Qt sends this in place of the second press. The word, time and place kept here serve the two
// gestures that may follow: a drag that grows by words and a third click.
void SelectableValueText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QTextCursor cursor(_document);
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
    _wordSelectedOnDoubleClick = cursor;
    _lastDoubleClickAt = qint64(event->timestamp());
    _doubleClickPoint = event->position();
    // The button is still down, so moving on must extend the selection.
    _selectingByMouse = true;
    offerPrimarySelection();
}

void SelectableValueText::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    for (const CursorKey &key : cursorKeys) {
        if (event == key.key) {
            QTextCursor cursor = _cursor;
            cursor.movePosition(key.move, key.select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            // A plain move leaves nothing selected, so there is nothing to offer.
            if (key.select) {
                offerPrimarySelection();
            }
            return;
        }
    }
    // Keys not used here go on to the parent widget.
    event->ignore();
}

void SelectableValueText::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menuAction(menu, "&Copy", QKeySequence::Copy, "edit-copy");
    // Nothing updates the entry while the menu is open; its state is the one at opening.
    copyAction->setEnabled(_cursor.hasSelection());
    connect(copyAction, &QAction::triggered, this, [this] { copy(); });
    menu->addSeparator();
    QAction *selectAllAction = menuAction(menu, "Select All", QKeySequence::SelectAll, "edit-select-all");
    selectAllAction->setEnabled(!_document->isEmpty());
    connect(selectAllAction, &QAction::triggered, this, [this] { selectAll(); });
    menu->popup(event->globalPos());
}

void SelectableValueText::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Caret and selection colours depend on the focus, so they are painted again here and on focus
    // out.
    update();
}

void SelectableValueText::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SelectableValueText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The document does not follow the widget's font by itself. It must have the new font
        // before the height is measured.
        _document->setDefaultFont(font());
        fitHeight();
    }
    // A style change counts as well, because painting asks the style how wide selections are.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(event);
}
