/*
 * Lays pictures out on opaque sheets so that they can be compared side by side. Each function
 * computes the sheet size from its inputs first, then places the pictures using the same gaps, so
 * a change to a gap or a caption height must reach both calculations.
 */
#include "contact_sheet.h"

#include "art_kit.h"

#include <QFont>
#include <QPainter>

namespace art {

QImage pictogramSheet(const QList<QImage> &pictures, const QList<int> &sizes, double radiusFraction)
{
    const int gap = 16;
    int rowWidth = gap;
    int rowHeight = 0;
    for (const int s : sizes) {
        // Sizes 24 and 48 give a row width of 16 + 40 + 64 = 120, and the sheet is twice that to
        // hold the light half and the dark half.
        rowWidth += s + gap;
        rowHeight = std::max(rowHeight, s);
    }
    const int band = static_cast<int>(pictures.size()) * (rowHeight + gap) + gap;
    QImage sheet(rowWidth * 2, band, QImage::Format_RGB32);
    sheet.fill(QColor(0xFF, 0xF8, 0xF5));
    QPainter p(&sheet);
    prepare(p);
    p.fillRect(QRect(rowWidth, 0, rowWidth, band), QColor(0x23, 0x19, 0x17));
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < pictures.size(); ++i) {
            int x = half * rowWidth + gap;
            const int y = gap + i * (rowHeight + gap);
            for (const int s : sizes) {
                const QRectF r(x, y + (rowHeight - s) / 2.0, s, s);
                p.save();
                // Sizes under 40 get a fixed corner radius of 7 pixels, because the fraction
                // cancels out; this needs a fraction above zero. With fraction 0.25, size 24 gets
                // 7 and size 48 gets 12.
                p.setClipPath(roundedRect(r, s * radiusFraction * (s < 40 ? 7.0 / (s * radiusFraction) : 1.0)));
                p.drawImage(r, pictures[i]);
                p.restore();
                x += s + gap;
            }
        }
    }
    return sheet;
}

QImage tileSheet(const QImage &tile, int count)
{
    QImage sheet(tile.width() * count, tile.height() * count, QImage::Format_RGB32);
    QPainter p(&sheet);
    // Tiles touch at whole pixels with no scaling, so a visible line comes from the tile itself.
    for (int y = 0; y < count; ++y)
        for (int x = 0; x < count; ++x)
            p.drawImage(x * tile.width(), y * tile.height(), tile);
    return sheet;
}

QImage gridSheet(const QList<QImage> &pictures, const QStringList &captions, const QSize &cell, int columns)
{
    const int gap = 12;
    const int caption = captions.isEmpty() ? 0 : 18;
    // Rounds up so that a partly filled last row gets its space: 7 pictures in 3 columns need (7 +
    // 2) / 3 = 3 rows. columns must be at least 1.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    QImage sheet(gap + columns * (cell.width() + gap), gap + rows * (cell.height() + caption + gap),
                 QImage::Format_RGB32);
    sheet.fill(QColor(0xF6, 0xEE, 0xE6));
    QPainter p(&sheet);
    prepare(p);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    p.setFont(font);
    for (int i = 0; i < pictures.size(); ++i) {
        const int x = gap + (i % columns) * (cell.width() + gap);
        const int y = gap + (i / columns) * (cell.height() + caption + gap);
        const QRect target(x, y, cell.width(), cell.height());
        // The picture is scaled to cover the cell, then cropped around its centre. For a 200 by
        // 200 cell, a 600 by 300 picture becomes 400 by 200 and the crop starts at x = 100.
        const QImage scaled = pictures[i].scaled(cell, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.save();
        p.setClipPath(roundedRect(target, 12));
        p.drawImage(target, scaled, QRect((scaled.width() - cell.width()) / 2, (scaled.height() - cell.height()) / 2,
                                          cell.width(), cell.height()));
        p.restore();
        // The list may be shorter than the pictures; the rest go without text, though their rows
        // keep the caption space.
        if (i < captions.size()) {
            p.setPen(QColor(0x40, 0x30, 0x28));
            p.drawText(QRect(x, y + cell.height() + 2, cell.width(), caption), Qt::AlignLeft | Qt::AlignVCenter,
                       captions[i]);
        }
    }
    return sheet;
}

} // namespace art
