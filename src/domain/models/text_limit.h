#pragma once

#include <QString>

// How a length limit counts a text: in UTF-16 code units (the unit of the
// stored columns' bounds) or in Unicode code points. Either way a text is cut
// only between whole characters: a surrogate pair is never split, so a cut
// never leaves half an emoji behind.
enum class TextLengthUnit {
    Utf16Units,
    CodePoints,
};

// The length limit of a text a person types or pastes.
struct TextLimit
{
    qsizetype maximum = 0;
    TextLengthUnit unit = TextLengthUnit::Utf16Units;

    // The text's length in this limit's unit, as its counter shows it.
    qsizetype lengthOf(const QString &text) const;
    bool admits(const QString &text) const { return lengthOf(text) <= maximum; }
    // The longest start of `text` within the limit that ends on a whole character.
    QString leading(const QString &text) const;

    // An edit that turned `before` into `after`, held within the limit the way
    // a field with a limit takes it: what it inserted keeps as many of its
    // leading whole characters as fit beside the rest (none when the text was
    // full), and the cursor stands after them.
    struct Edit
    {
        QString text;
        qsizetype cursor = 0;
    };
    Edit fit(const QString &before, const QString &after) const;
};

// The number of code points of `text` (a lone surrogate counts as one).
int codePointCount(const QString &text);
