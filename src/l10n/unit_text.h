#pragma once

#include <QString>

// Numbers never part from their units at a line end: "180 °C", "25 min",
// "1 perc", "2 kg" and a range such as "19:00 – 20:30" are joined by a
// no-break space (U+00A0), which both languages allow before a unit.
namespace unit_text {

inline constexpr QChar noBreakSpace{0x00A0};
// U+2060: no break on either side, and nothing drawn. A line may otherwise
// end after a dash, so "19:00–20:30" and "5–10 min" carry one after theirs.
inline constexpr QChar wordJoiner{0x2060};

// `number` and `unit` joined by a no-break space: withUnit("180", "°C").
QString withUnit(const QString &number, const QString &unit);

// `from` – `to` as one unbreakable range: range("19:00", "20:30").
QString range(const QString &from, const QString &to);
// `from`–`to`, the dash without spaces, unbreakable: tightRange("19:00", "20:30").
QString tightRange(const QString &from, const QString &to);

// `text` with each space that joins a number (or a %1 placeholder) to the
// unit after it made a no-break space, the spaces around a dash between two
// numbers too, and a dash written between two numbers without spaces
// followed by a word joiner. A text that starts with a space and a unit (" min manual
// heating", written after a number) keeps that space to its number as well.
// Units: °C, °F, h, min, s, mp, g, kg, hour(s), minute(s), second(s), the
// short Hungarian p and ó, and perc, óra and °C with their endings
// ("perccel", "°C-os").
QString keepNumbersWithUnits(const QString &text);

} // namespace unit_text
