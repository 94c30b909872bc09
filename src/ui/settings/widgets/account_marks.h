#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>
#include <QRectF>

class QIcon;
class QPainter;

// The account card's line glyphs, on the kit icons' 24-unit grid.
enum class AccountGlyph {
    CloudOff,     // a cloud, struck through
    Sync,         // two arrows chasing each other round a circle
    Person,       // a head and shoulders in outline
    VerifiedUser, // a shield with a tick
    Login,        // an arrow entering a door
    Logout,       // an arrow leaving a door
};

void paintAccountGlyph(QPainter &painter, AccountGlyph glyph, const QRectF &rect, const QColor &color);

// The glyph as a button icon in `color` (rebuild it on a palette change).
QIcon accountGlyphIcon(AccountGlyph glyph, int size, const QColor &color, qreal devicePixelRatio);

// The status glyph of the account card on a round tonal badge: secondary
// container normally, error container for a failure.
class AccountStatusMark : public Pictogram
{
    Q_OBJECT
public:
    explicit AccountStatusMark(int size, QWidget *parent = nullptr);

    AccountGlyph glyph() const { return _glyph; }
    bool isError() const { return _error; }
    void setGlyph(AccountGlyph glyph, bool error);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;

private:
    AccountGlyph _glyph = AccountGlyph::Person;
    bool _error = false;
};
