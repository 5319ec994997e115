/*
 * Draws the mark with QPainter in coordinates given as fractions of a square, so logo,
 * applicationIcon and banner all share drawMark at any size. logo and banner size their pixmaps by
 * the device pixel ratio; applicationIcon draws plain pixmaps at eight fixed sizes and lets QIcon
 * choose among them.
 */
#include "Artwork.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace Artwork {

namespace {

void drawMark(QPainter &p, const QRectF &r)
{
    // save and restore leave the caller's painter as it was, which banner relies on when it goes
    // on to draw text.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = r.width();
    // Fractions of the side: in a 72-pixel square the tip at(0.84, 0.18) lands at (60.48, 12.96).
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };

    QLinearGradient tile(r.topLeft(), r.bottomRight());
    tile.setColorAt(0.0, QColor(0x2a, 0x6f, 0xdb));
    tile.setColorAt(1.0, QColor(0x13, 0x3a, 0x86));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(r.adjusted(s * 0.02, s * 0.02, -s * 0.02, -s * 0.02), s * 0.2, s * 0.2);

    // The trail behind the plane.
    QPen trail(QColor(0xf5, 0xa6, 0x23), qMax<qreal>(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap);
    // Dash lengths are in pen widths, so a 0.1 dash with round caps and a 1.6 gap draws dots; the
    // pen is never thinner than 1, so at 16 pixels it is 1 rather than 0.8.
    trail.setDashPattern({0.1, 1.6});
    p.setPen(trail);
    p.setBrush(Qt::NoBrush);
    QPainterPath path(at(0.14, 0.84));
    path.cubicTo(at(0.26, 0.86), at(0.36, 0.78), at(0.42, 0.68));
    p.drawPath(path);

    p.setPen(Qt::NoPen);
    const QPointF tip = at(0.84, 0.18), left = at(0.14, 0.47), fold = at(0.44, 0.58), tail = at(0.60, 0.84);
    p.setBrush(QColor(Qt::white));
    p.drawPolygon(QPolygonF({tip, left, fold}));
    p.setBrush(QColor(0xd6, 0xe4, 0xf7));
    p.drawPolygon(QPolygonF({tip, fold, tail}));
    p.setBrush(QColor(0x9f, 0xbb, 0xe6));
    p.drawPolygon(QPolygonF({fold, at(0.46, 0.74), at(0.53, 0.66)}));
    p.restore();
}

} // namespace

QPixmap logo(int size)
{
    // Without a QGuiApplication the ratio is 1; at ratio 2 a logo of 72 is a 144-pixel pixmap that
    // still lays out as 72.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawMark(p, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawMark(p, QRectF(0, 0, size, size));
        // The painter is ended before the pixmap is handed to the icon, so the drawing is finished
        // by then.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap banner(const QSize &size)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // For a height of 100: the mark is 80 square at (10, 10), the name is 42 pixels high, starts
    // at x 108 and ends at y 72, and the 14-pixel tagline fills y 72 to 100.
    const qreal markSize = size.height() * 0.8;
    const QRectF mark(size.height() * 0.1, size.height() * 0.1, markSize, markSize);
    drawMark(p, mark);

    QFont name = QGuiApplication::font();
    name.setBold(true);
    name.setPixelSize(qRound(size.height() * 0.42));
    p.setFont(name);
    p.setPen(QColor(0x13, 0x3a, 0x86));
    const QRectF textArea(mark.right() + size.height() * 0.18, 0, size.width() - mark.right(), size.height() * 0.72);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Sendora"));

    QFont tagline = QGuiApplication::font();
    tagline.setPixelSize(qMax(9, qRound(size.height() * 0.14)));
    p.setFont(tagline);
    p.setPen(QColor(0x5a, 0x67, 0x7d));
    const QRectF lineArea(textArea.left() + 2, size.height() * 0.72, textArea.width(), size.height() * 0.28);
    p.drawText(lineArea, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Submit your software everywhere"));
    return pixmap;
}

} // namespace Artwork
