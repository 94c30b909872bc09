#pragma once

#include "domain/models/text_limit.h"

class QLineEdit;
class QPlainTextEdit;

// Holds a field's text within `limit` as a person types, pastes or drops and
// as code sets it: what does not fit is refused where it was put in. The text
// before and after the cursor stays, typing into a full field adds nothing and
// leaves the cursor where it stood, an insertion keeps as many of its leading
// whole characters as fit, and a surrogate pair is never split (which the
// toolkit's own maximum length, counted in UTF-16 units, does). A text already
// past the limit keeps its start. Where something was refused, the field's undo
// history starts anew, so no undo step puts it back.
void limitTextLength(QLineEdit *edit, TextLimit limit);
void limitTextLength(QPlainTextEdit *edit, TextLimit limit);

// The counter beside a limited field: how much of the limit its text takes, "12/100".
QString textLengthCounter(const QString &text, TextLimit limit);
