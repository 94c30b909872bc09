#pragma once

#include <QTextCursor>
#include <QTextOption>
#include <QWidget>

class QTextDocument;

// A read-only value shown as plain text that a person can select and copy,
// drawn from one text document without an editor's scroll area: selection by
// mouse (a double click takes a word, a third click the whole value) and by
// keyboard once clicked, Ctrl+A and Ctrl+C, a context menu with Copy and
// Select All, the selection offered to the window system's primary selection,
// and an accessible read-only text. Its height follows its width; long values
// wrap as its wrap mode says.
class SelectableValueText : public QWidget
{
    Q_OBJECT
public:
    explicit SelectableValueText(QWidget *parent = nullptr);
    ~SelectableValueText() override;

    QString text() const;
    void setText(const QString &text);
    void setWrapMode(QTextOption::WrapMode mode);

    Qt::TextInteractionFlags textInteractionFlags() const
    {
        return Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    }
    QString selectedText() const;
    void selectAll();
    void copy() const;

    const QTextCursor &textCursor() const { return _cursor; }
    void setTextCursor(const QTextCursor &cursor);
    QTextDocument *document() const { return _document; }

    // The height the text takes at this width (at least one line); the
    // widget keeps that height for its own width.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int positionAt(const QPointF &point) const;
    void moveCursorTo(int position, bool keepAnchor);
    void offerPrimarySelection() const;
    void fitHeight();
    void selectionChanged();

    QTextDocument *_document = nullptr;
    QTextCursor _cursor;
    QTextCursor _wordSelectedOnDoubleClick; // what a drag after a double click extends by words
    qint64 _lastDoubleClickAt = -1;         // for the third click, which selects the whole value
    QPointF _doubleClickPoint;
    bool _selectingByMouse = false;
};
