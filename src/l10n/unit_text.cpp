/*
 * Makes numbers stick to their units and ranges by replacing ordinary spaces with no-break spaces
 * and adding word joiners after tight dashes. keepNumbersWithUnits handles a finished text in two
 * passes: joinTightRanges first, which may lengthen it, then a scan of its spaces that swaps
 * characters one for one. The small builders at the top do the same for parts still to be put
 * together.
 */
#include "l10n/unit_text.h"

#include <QStringView>

#include <array>

namespace unit_text {

namespace {

// Units written exactly so ("min" but not "minimum").
constexpr std::array<QStringView, 16> exactUnits{
    u"°C", u"°F", u"h", u"min", u"s", u"mp", u"g", u"kg", u"hour", u"hours", u"minute", u"minutes", u"second",
    u"seconds", u"p", u"ó"};
// Hungarian units that take endings: "perces", "perccel", "órás", "°C-on".
constexpr std::array<QStringView, 6> inflectedUnits{u"perc", u"óra", u"órá", u"másodperc", u"°C", u"kg"};

bool isWordChar(QChar c)
{
    // The hyphen keeps "°C-on" one word; a digit, space or full stop ends it, so "min." is read as
    // "min".
    return c.isLetter() || c == u'°' || c == u'-';
}

// The word that starts at `from`: letters, the degree sign and hyphens.
QStringView wordAt(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isWordChar(text.at(end))) {
        ++end;
    }
    return QStringView(text).mid(from, end - from);
}

bool isUnit(QStringView word)
{
    for (QStringView unit : exactUnits) {
        if (word == unit) {
            return true;
        }
    }
    for (QStringView unit : inflectedUnits) {
        if (word.startsWith(unit)) {
            // "perces" leaves "es" and "°C-on" leaves "-on", both accepted; a bare trailing hyphen
            // is not an ending.
            const QStringView ending = word.mid(unit.size());
            if (ending.isEmpty() || ending.front().isLetter()
                || (ending.front() == u'-' && ending.size() > 1 && ending.at(1).isLetter())) {
                return true;
            }
        }
    }
    return false;
}

bool isDash(QChar c)
{
    return c == u'–' || c == u'—' || c == u'-';
}

// A number, or a %1 placeholder, starts at `at`.
bool numberStartsAt(const QString &text, qsizetype at)
{
    if (at >= text.size()) {
        return false;
    }
    if (text.at(at).isDigit()) {
        return true;
    }
    return text.at(at) == u'%' && at + 1 < text.size() && text.at(at + 1).isDigit();
}

} // namespace

QString withUnit(const QString &number, const QString &unit)
{
    return number + noBreakSpace + unit;
}

QString range(const QString &from, const QString &to)
{
    return from + noBreakSpace + u'–' + noBreakSpace + to;
}

QString tightRange(const QString &from, const QString &to)
{
    return from + u'–' + wordJoiner + to;
}

// "5–10", "%1–%2": a word joiner after each dash that joins two numbers.
QString joinTightRanges(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        // In "%1–%2" the character before the dash is the digit of the placeholder, so the pattern
        // is joined before its numbers are filled in.
        if (text.at(i) == u'–' && text.at(i - 1).isDigit() && numberStartsAt(text, i + 1)) {
            result += QStringView(text).mid(copied, i + 1 - copied);
            result += wordJoiner;
            copied = i + 1;
        }
    }
    // A match sets this to at least 2, so 0 means that no dash was found.
    if (copied == 0) {
        return text;
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString keepNumbersWithUnits(const QString &input)
{
    const QString text = joinTightRanges(input);
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u' ') {
            continue;
        }
        // A space at the very start counts as following a number, for texts appended to one.
        const bool afterNumber = i == 0 || text.at(i - 1).isDigit();
        if (!afterNumber) {
            continue;
        }
        bool join = i + 1 < text.size() && isUnit(wordAt(text, i + 1));
        // "19:00 – 20:30": the spaces on both sides of the dash.
        if (!join && i > 0 && i + 2 < text.size() && isDash(text.at(i + 1)) && text.at(i + 2) == u' '
            && numberStartsAt(text, i + 3)) {
            // The copy is made at the first replacement; until then an empty result means that
            // nothing has changed.
            if (result.isEmpty()) {
                result = text;
            }
            // The space after the dash has to be set here: when the loop reaches it, the character
            // before it is the dash, not a digit. In "19:00 – 20:30" the space at index 5 leads to
            // both 5 and 7 being replaced.
            result[i + 2] = noBreakSpace;
            join = true;
        }
        if (join) {
            if (result.isEmpty()) {
                result = text;
            }
            // Indexes of text fit result, since each replacement is one character for one.
            result[i] = noBreakSpace;
        }
    }
    return result.isEmpty() ? text : result;
}

} // namespace unit_text
