#include "ui/core/widgets/text_length_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// The line edit asks it about every new text before showing it, and takes the
// text it gives back.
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
            const TextLimit::Edit edit = _limit.fit(_accepted, input);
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

} // namespace

void limitTextLength(QLineEdit *edit, TextLimit limit)
{
    const QString kept = limit.leading(edit->text());
    if (kept != edit->text()) {
        edit->setText(kept);
    }
    edit->setValidator(new TextLengthValidator(limit, kept, edit));
}
