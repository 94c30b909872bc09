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

    // A text as a field with a limit takes an edit: what the edit put in keeps
    // as many of its leading whole characters as fit beside the rest (none when
    // the text was full), the text before and after it stays, and the cursor
    // stands after what was kept. What the edit took out is what stands in
    // `text` from `cursor` on, over as many units as `text` is shorter.
    struct Edit
    {
        QString text;
        qsizetype cursor = 0;
    };
    // `text` holds `count` units put in at `position`. A text that is past the
    // limit without them keeps its start.
    Edit keepInsertion(const QString &text, qsizetype position, qsizetype count) const;
    // An edit that turned `before` into `after` and left the cursor at `cursor`,
    // at the end of what it put in.
    Edit fit(const QString &before, const QString &after, qsizetype cursor) const;
};

// The number of code points of `text` (a lone surrogate counts as one).
int codePointCount(const QString &text);
