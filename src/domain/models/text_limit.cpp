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

TextLimit::Edit TextLimit::fit(const QString &before, const QString &after) const
{
    if (admits(after)) {
        return {after, after.size()};
    }
    // The parts both texts share, at the start and at the end, stay; what lies
    // between them in `after` is what the edit put in.
    const qsizetype shortest = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shortest && before.at(prefix) == after.at(prefix)) {
        ++prefix;
    }
    if (prefix > 0 && pairStartsAt(after, prefix - 1)) {
        --prefix;
    }
    qsizetype suffix = 0;
    while (prefix + suffix < shortest && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
        ++suffix;
    }
    if (suffix > 0 && after.size() - suffix > 0 && pairStartsAt(after, after.size() - suffix - 1)) {
        --suffix;
    }
    const QString start = after.left(prefix);
    const QString end = after.right(suffix);
    const qsizetype room = maximum - lengthOf(start + end);
    if (room < 0) {
        // The text was past the limit before this edit: keep its start.
        const QString kept = leading(after);
        return {kept, kept.size()};
    }
    const QString inserted = TextLimit{room, unit}.leading(after.mid(prefix, after.size() - prefix - suffix));
    return {start + inserted + end, prefix + inserted.size()};
}
