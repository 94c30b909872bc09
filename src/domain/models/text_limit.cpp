#include "domain/models/text_limit.h"

#include <algorithm>

namespace {

// Whether a surrogate pair starts at `index`.
bool pairStartsAt(const QString &text, qsizetype index)
{
    return index + 1 < text.size() && text.at(index).isHighSurrogate() && text.at(index + 1).isLowSurrogate();
}

} // namespace

int codePointCount(const QString &text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); i += pairStartsAt(text, i) ? 2 : 1) {
        ++count;
    }
    return count;
}

qsizetype TextLimit::lengthOf(const QString &text) const
{
    return unit == TextLengthUnit::CodePoints ? codePointCount(text) : text.size();
}

QString TextLimit::leading(const QString &text) const
{
    if (maximum <= 0) {
        return {};
    }
    qsizetype end = 0;
    if (unit == TextLengthUnit::CodePoints) {
        for (qsizetype points = 0; end < text.size() && points < maximum; ++points) {
            end += pairStartsAt(text, end) ? 2 : 1;
        }
    } else {
        end = std::min(maximum, text.size());
        if (end < text.size() && pairStartsAt(text, end - 1)) {
            --end; // the cut would fall inside this pair: keep it whole or not at all
        }
    }
    return end == text.size() ? text : text.left(end);
}

TextLimit::Edit TextLimit::keepInsertion(const QString &text, qsizetype position, qsizetype count) const
{
    if (admits(text)) {
        return {text, position + count};
    }
    const QString start = text.left(position);
    const QString end = text.mid(position + count);
    const qsizetype room = maximum - lengthOf(start) - lengthOf(end);
    if (room < 0) {
        // The text was past the limit before this edit: keep its start.
        const QString kept = leading(text);
        return {kept, kept.size()};
    }
    const QString inserted = TextLimit{room, unit}.leading(text.mid(position, count));
    return {start + inserted + end, position + inserted.size()};
}

TextLimit::Edit TextLimit::fit(const QString &before, const QString &after, qsizetype cursor) const
{
    if (admits(after)) {
        return {after, cursor};
    }
    // What follows the cursor was there before the edit, and so was what
    // both texts share at their start; what lies between them in `after` is
    // what the edit put in. Bounded by the cursor, a run of equal characters
    // cannot move the insertion away from where it happened.
    cursor = std::clamp<qsizetype>(cursor, 0, after.size());
    const qsizetype shortest = std::min(before.size(), after.size());
    qsizetype suffix = 0;
    while (suffix < std::min(shortest, after.size() - cursor)
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
        ++suffix;
    }
    if (suffix > 0 && after.size() - suffix > 0 && pairStartsAt(after, after.size() - suffix - 1)) {
        --suffix;
    }
    qsizetype prefix = 0;
    while (prefix < std::min(shortest - suffix, cursor) && before.at(prefix) == after.at(prefix)) {
        ++prefix;
    }
    if (prefix > 0 && pairStartsAt(after, prefix - 1)) {
        --prefix;
    }
    return keepInsertion(after, prefix, after.size() - prefix - suffix);
}
