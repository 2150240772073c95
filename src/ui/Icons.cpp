/*
 * Paints icons with QPainter on a grid of 16 by 16 units, so one set of coordinates serves each
 * pixel size. Draw runs a paint function on one transparent pixmap, and Make repeats that for four
 * sizes to build an icon. Paint functions receive u, the pixels in one grid unit, and multiply
 * coordinates and pen widths by it. Pixmaps need a running QGuiApplication, so one must exist
 * before these functions are called.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace tavrix {

namespace {

const QColor kBlue(0x2a, 0x6f, 0xd6);
const QColor kDark(0x24, 0x3b, 0x55);

// At size 24, u is 24 / 16 = 1.5, so grid point 8 lands on pixel 12, the middle. The size must be
// positive, as QPainter cannot paint on a null pixmap.
QPixmap Draw(int size, const std::function<void(QPainter&, qreal)>& paint) {
    QPixmap pm(size, size);
    // A new QPixmap holds undefined pixels, which would show around the drawing without this fill.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, size / 16.0);
    return pm;
}

QIcon Make(const std::function<void(QPainter&, qreal)>& paint) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Draw(size, paint));
    return icon;
}

void Pen(QPainter& p, const QColor& c, qreal w) {
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void ExecutePicture(QPainter& p, qreal u, const QColor& page, const QColor& arrow) {
    Pen(p, kDark, 0.9 * u);
    p.setBrush(page);
    p.drawRect(QRectF(1.5 * u, 2 * u, 6 * u, 8 * u));
    p.drawRect(QRectF(8.5 * u, 6 * u, 6 * u, 8 * u));
    Pen(p, arrow, 1.6 * u);
    // The brush still holds the page colour, and drawPath would fill the open curve with it.
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(4.5 * u, 11 * u));
    path.quadTo(QPointF(4.5 * u, 14 * u), QPointF(7.5 * u, 13.5 * u));
    p.drawPath(path);
    p.drawLine(QPointF(7.5 * u, 13.5 * u), QPointF(6 * u, 12 * u));
    p.drawLine(QPointF(7.5 * u, 13.5 * u), QPointF(5.8 * u, 14.8 * u));
}

}  // namespace

QIcon MailIcon() {
    return Make([](QPainter& p, qreal u) {
        Pen(p, kDark, 1.0 * u);
        p.setBrush(QColor(0xf4, 0xf7, 0xfb));
        const QRectF r(1.5 * u, 3.5 * u, 13 * u, 9 * u);
        p.drawRect(r);
        Pen(p, kBlue, 1.2 * u);
        // The flap's lines meet at 8, halfway between the envelope's edges at 1.5 and 1.5 + 13 =
        // 14.5.
        p.drawLine(r.topLeft(), QPointF(8 * u, 9 * u));
        p.drawLine(QPointF(8 * u, 9 * u), r.topRight());
    });
}

QIcon HomeIcon() {
    return Make([](QPainter& p, qreal u) {
        Pen(p, kDark, 1.0 * u);
        p.setBrush(QColor(0xf4, 0xf7, 0xfb));
        p.drawRect(QRectF(3.5 * u, 7.5 * u, 9 * u, 7 * u));
        p.setBrush(kBlue);
        // Drawn after the walls, so that its base at 8 covers their top edge at 7.5.
        QPolygonF roof;
        roof << QPointF(1.5 * u, 8 * u) << QPointF(8 * u, 1.5 * u) << QPointF(14.5 * u, 8 * u);
        p.drawPolygon(roof);
        p.setBrush(kDark);
        p.drawRect(QRectF(7 * u, 10.5 * u, 2.5 * u, 4 * u));
    });
}

QIcon FolderIcon() {
    return Make([](QPainter& p, qreal u) {
        Pen(p, QColor(0x9a, 0x6b, 0x12), 0.9 * u);
        p.setBrush(QColor(0xf2, 0xc1, 0x4e));
        QPolygonF back;
        back << QPointF(1.5 * u, 3 * u) << QPointF(6 * u, 3 * u) << QPointF(7.5 * u, 4.5 * u)
             << QPointF(14 * u, 4.5 * u) << QPointF(14 * u, 13.5 * u) << QPointF(1.5 * u, 13.5 * u);
        p.drawPolygon(back);
        p.setBrush(QColor(0xf8, 0xd8, 0x7c));
        QPolygonF front;
        // Shares its two bottom corners with the back and is painted over it.
        front << QPointF(3 * u, 7 * u) << QPointF(15.2 * u, 7 * u) << QPointF(14 * u, 13.5 * u)
              << QPointF(1.5 * u, 13.5 * u);
        p.drawPolygon(front);
    });
}

QIcon ExecuteIcon() {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        icon.addPixmap(
            Draw(size, [](QPainter& p,
                          qreal u) { ExecutePicture(p, u, QColor(0xf4, 0xf7, 0xfb), kBlue); }),
            QIcon::Normal);
        // With a pixmap of its own for the disabled state, the icon does not depend on the grey
        // form that the style would derive.
        icon.addPixmap(Draw(size,
                            [](QPainter& p, qreal u) {
                                p.setOpacity(0.45);
                                ExecutePicture(p, u, QColor(0xe0, 0xe0, 0xe0),
                                               QColor(0x80, 0x80, 0x80));
                            }),
                       QIcon::Disabled);
    }
    return icon;
}

namespace {

void AppPicture(QPainter& p, qreal u) {
    Pen(p, kDark, 0.8 * u);
    p.setBrush(kBlue);
    QPolygonF tag;
    tag << QPointF(1 * u, 4 * u) << QPointF(10 * u, 4 * u) << QPointF(15 * u, 8 * u)
        << QPointF(10 * u, 12 * u) << QPointF(1 * u, 12 * u);
    p.drawPolygon(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11 * u, 8 * u), 1.2 * u, 1.2 * u);
    Pen(p, Qt::white, 1.4 * u);
    p.drawLine(QPointF(3 * u, 7 * u), QPointF(7.5 * u, 7 * u));
    p.drawLine(QPointF(3 * u, 9.5 * u), QPointF(6 * u, 9.5 * u));
}

}  // namespace

QIcon AppIcon() {
    return Make(AppPicture);
}

QPixmap AppIconPixmap(int Size) {
    return Draw(Size, AppPicture);
}

}  // namespace tavrix
