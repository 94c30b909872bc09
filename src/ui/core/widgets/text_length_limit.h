#pragma once

#include "domain/models/text_limit.h"

class QLineEdit;

// Holds a line edit's text within `limit` as a person types or pastes and as
// code sets it: an insertion keeps as many of its leading whole characters as
// fit, typing into a full field adds nothing, and a surrogate pair is never
// split (which the toolkit's own maximum length, counted in UTF-16 units, does).
void limitTextLength(QLineEdit *edit, TextLimit limit);
