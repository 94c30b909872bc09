#include "ui/core/widgets/text_length_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace {

// The line edit asks it about every new text before showing it, with the
// cursor after what the edit put in, and takes the text and cursor it gives back.
class TextLengthValidator : public QValidator
{
public:
    TextLengthValidator(TextLimit limit, QString current, QObject *parent)
        : QValidator(parent)
        , _limit(limit)
        , _accepted(std::move(current))
    {
    }

    State validate(QString &input, int &pos) const override
    {
        if (!_limit.admits(input)) {
            const TextLimit::Edit edit = _limit.fit(_accepted, input, pos);
            input = edit.text;
            pos = int(edit.cursor);
        }
        _accepted = input;
        return Acceptable;
    }

private:
    TextLimit _limit;
    mutable QString _accepted; // the text as it stood after the last edit
};

// Takes back what an edit of the document put in beyond the limit. The
// document says where the edit happened, so nothing is guessed; the edit's
// own cursor, standing after it, moves back with it. The undo history then
// starts anew (as a line edit's does when its validator changes a text): its
// steps would put back what was refused.
void holdWithinLimit(QTextDocument *document, TextLimit limit, int position, int added)
{
    const QString text = document->toPlainText();
    if (limit.admits(text)) {
        return;
    }
    const TextLimit::Edit kept = limit.keepInsertion(text, position, added);
    QTextCursor cursor(document);
    cursor.setPosition(int(kept.cursor));
    cursor.setPosition(int(kept.cursor + text.size() - kept.text.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    document->clearUndoRedoStacks();
}

} // namespace

void limitTextLength(QLineEdit *edit, TextLimit limit)
{
    const QString kept = limit.leading(edit->text());
    if (kept != edit->text()) {
        edit->setText(kept);
    }
    edit->setValidator(new TextLengthValidator(limit, kept, edit));
}

void limitTextLength(QPlainTextEdit *edit, TextLimit limit)
{
    QTextDocument *document = edit->document();
    // The document tells of an edit before its layout and the field's own
    // signals do, and takes an edit of its own here into the same change, so
    // nobody sees the text past the limit.
    QObject::connect(document, &QTextDocument::contentsChange, edit,
                     [document, limit](int position, int /*removed*/, int added) {
                         holdWithinLimit(document, limit, position, added);
                     });
    holdWithinLimit(document, limit, 0, document->characterCount());
}

QString textLengthCounter(const QString &text, TextLimit limit)
{
    return QStringLiteral("%1/%2").arg(limit.lengthOf(text)).arg(limit.maximum);
}
