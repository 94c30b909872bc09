/*
 * Trims text by testing UTF-16 units one at a time from both ends against a fixed set of white
 * space.
 */
#include "domain/models/text_trim.h"

bool isEcmaScriptWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

QString trimEcmaScriptWhitespace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaScriptWhitespace(text.at(begin))) {
        ++begin;
    }
    // For text that is all white space, begin has already reached end, so this loop does not run
    // and the result is empty.
    while (end > begin && isEcmaScriptWhitespace(text.at(end - 1))) {
        --end;
    }
    if (begin == 0 && end == text.size()) {
        return text;
    }
    return text.mid(begin, end - begin);
}
