// Draws the pictures of myBin/ with QPainter, and with a second folder the
// program's icon in the sizes of an icon theme (packaging/linux/icons).
// Usage: zvo_artwork <myBin folder> [<icon theme folder>]
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>

namespace {

// Each picture function paints vector shapes on a transparent canvas and returns the image; main()
// passes it to save(), which writes it as a PNG below a folder from the command line. The button
// pictures start from buttonCanvas(), the check boxes share drawBox() and drawCheck(), and only
// the icon is scaled, from a 256 unit design. Within a picture the order of calls is the stacking
// order: later shapes cover earlier ones. A failed write does not stop the remaining pictures, but
// it makes the exit code 1.
const QColor kLight(0xd1, 0xd1, 0xd1);
const QColor kWhite(0xf4, 0xf6, 0xfb);
const QColor kAccent(0x6a, 0x80, 0xbc);
const QColor kBlue(0x2f, 0x7a, 0xff);
const QColor kBlueLight(0x7f, 0xb0, 0xff);
const QColor kNavy(0x1d, 0x30, 0x57);
const QColor kDark(0x16, 0x16, 0x16);
const QColor kRed(0xe0, 0x3c, 0x31);

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the areas no shape covers
    // would show garbage instead of being transparent.
    img.fill(Qt::transparent);
    return img;
}

// Needs an active painter, because begin() resets the render hints: call it after begin() or after
// constructing the painter on its image.
void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

bool save(const QImage &img, const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    // The name may carry a subfolder such as media/, which has to exist before the image is saved.
    // The result is not checked here; a folder that could not be made shows up as a failed save
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), img.width(), img.height());
    return true;
}

QPen roundPen(const QColor &c, qreal w)
{
    // Round caps reach half the pen width beyond both end points, so a line drawn 5 wide is 2.5
    // longer at each end than its coordinates say.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Arrow head at the end of an arc, pointing along the tangent.
QPainterPath arrowHead(QPointF tip, qreal angleDeg, qreal size)
{
    // Angles count counter-clockwise from the right, as in drawArc(). The sine is negated because
    // y grows downwards in the image: 90 degrees gives (0, -1), which is up.
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF dir(std::cos(a), -std::sin(a));
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath head;
    // The given tip is a point inside the head, not its foremost one. With size 6 the apex lies
    // 5.4 ahead of it, the base 2.7 behind, and each base corner 4.5 to the side.
    head.moveTo(tip + dir * size * 0.9);
    head.lineTo(tip - dir * size * 0.45 + normal * size * 0.75);
    head.lineTo(tip - dir * size * 0.45 - normal * size * 0.75);
    head.closeSubpath();
    return head;
}

// ---------------------------------------------------------------- window icon

QImage appIcon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    // All coordinates below belong to a 256 x 256 design, pen widths included. At size 16 the
    // factor is 0.0625, so the 4 wide tile border becomes a quarter of a pixel.
    p.scale(size / 256.0, size / 256.0);

    // tile
    const QRectF tile(8, 8, 240, 240);
    QLinearGradient bg(0, 8, 0, 248);
    bg.setColorAt(0, QColor(0x35, 0x55, 0x9a));
    bg.setColorAt(0.55, QColor(0x1d, 0x30, 0x57));
    bg.setColorAt(1, QColor(0x0c, 0x15, 0x2b));
    // The pen is centred on the outline, so the border covers 6 to 10 at the left and top edges.
    p.setPen(QPen(kAccent, 4));
    p.setBrush(bg);
    p.drawRoundedRect(tile, 48, 48);
    QRadialGradient shine(QPointF(90, 60), 150);
    shine.setColorAt(0, QColor(255, 255, 255, 60));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    // The inset of 3 starts the shine at 11, just inside the border, and the radius drops by the
    // same 3 to keep the corners concentric with the tile.
    p.drawRoundedRect(tile.adjusted(3, 3, -3, -3), 45, 45);

    // rev-counter ring, red zone at its end
    const QPointF c(128, 136);
    const QRectF ring(c.x() - 92, c.y() - 92, 184, 184);
    p.setBrush(Qt::NoBrush);
    // Flat caps end exactly at the given angle, so the grey and the red arc meet at 10 degrees
    // without overlapping.
    p.setPen(QPen(QColor(0xd1, 0xd1, 0xd1, 210), 10, Qt::SolidLine, Qt::FlatCap));
    // drawArc() takes sixteenths of a degree, and a negative span runs clockwise. The grey part
    // goes from 225 to 10 degrees, the red one on to -45, together 270 degrees.
    p.drawArc(ring, 225 * 16, -215 * 16);
    p.setPen(QPen(kRed, 10, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 10 * 16, -55 * 16);
    // ticks
    for (int i = 0; i <= 9; ++i) {
        // Ten ticks spread over the same 270 degrees: i = 0 stands at 225, i = 9 at -45. The tick
        // for i = 7 is at 15 degrees, just before the red zone, and i = 8 at -15 is the first red
        // one.
        const qreal deg = 225 - i * 30;
        const qreal a = qDegreesToRadians(deg);
        const QPointF d(std::cos(a), -std::sin(a));
        p.setPen(roundPen(i >= 8 ? kRed : kWhite, 5));
        // With its round cap a tick ends at radius 82.5, clear of the ring, whose inner edge is at
        // 92 - 5 = 87.
        p.drawLine(c + d * 72, c + d * 80);
    }

    // speaker
    QPainterPath cone;
    // The cone is symmetric about y = 136, the height of the ring's centre and of the sound waves;
    // move all of them together.
    cone.moveTo(70, 118);
    cone.lineTo(92, 118);
    cone.lineTo(122, 92);
    cone.lineTo(122, 180);
    cone.lineTo(92, 154);
    cone.lineTo(70, 154);
    cone.closeSubpath();
    QLinearGradient coneFill(70, 92, 122, 180);
    coneFill.setColorAt(0, kWhite);
    coneFill.setColorAt(1, QColor(0xa8, 0xb4, 0xd4));
    p.setPen(Qt::NoPen);
    p.setBrush(coneFill);
    p.drawPath(cone);

    // sound waves
    QLinearGradient wave(130, 0, 200, 0);
    // The gradient lies in picture coordinates, not per arc, so the three waves share one run of
    // colour from left to right.
    wave.setColorAt(0, kBlueLight);
    wave.setColorAt(1, kBlue);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The radii are 22, 42 and 62 with pen widths 10, 9 and 8. The outermost wave reaches x =
        // 122 + 62 + 4 = 188, which leaves the ticks free.
        const qreal r = 22 + i * 20;
        p.setPen(QPen(QBrush(wave), 10 - i, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(122 - r, 136 - r, 2 * r, 2 * r), -42 * 16, 84 * 16);
    }
    return img;
}

// ------------------------------------------------------------ button pictures
// 40 x 32: an 8 px margin at the left keeps the glyph off the button border.

QImage buttonCanvas(QPainter &p, QImage &img)
{
    // The image has to be in place before begin(), since the painter draws into it from then on.
    // Both arguments belong to the caller, which goes on painting and calls end() itself.
    img = canvas(40, 32);
    p.begin(&img);
    prepare(p);
    p.translate(8, 2);   // glyph area 28 x 28
    return img;
}

QImage scanPicture()
{
    QImage img;
    QPainter p;
    buttonCanvas(p, img);
    // The centre of the glow sits up and left of the lens centre (11, 11), which makes the glass
    // look lit from that side.
    QRadialGradient glass(QPointF(9, 9), 12);
    glass.setColorAt(0, QColor(0x7f, 0xb0, 0xff, 150));
    glass.setColorAt(1, QColor(0x2f, 0x7a, 0xff, 60));
    p.setBrush(glass);
    p.setPen(QPen(kLight, 3));
    p.drawEllipse(QPointF(11, 11), 8.5, 8.5);
    p.setPen(roundPen(kLight, 5));
    // The handle starts 9.9 from the lens centre while the rim reaches out to 8.5 + 1.5 = 10, so
    // the two join without a gap.
    p.drawLine(QPointF(18, 18), QPointF(25, 25));
    p.setPen(roundPen(kBlueLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 6, 10, 10), 100 * 16, 70 * 16);
    // Ends the painting before the image is handed out, so that no painter is still active on it.
    p.end();
    return img;
}

QImage carPicture()
{
    QImage img;
    QPainter p;
    buttonCanvas(p, img);
    QPainterPath body;
    // The outline runs clockwise from the lower left, and its last curve returns to this point, so
    // it needs no closeSubpath().
    body.moveTo(1, 19);
    body.lineTo(1, 15);
    body.quadTo(1, 12.5, 4, 12);
    body.lineTo(8, 11.2);
    body.lineTo(12, 6.5);
    body.quadTo(13, 5.5, 15, 5.5);
    body.lineTo(20, 5.5);
    body.quadTo(21.5, 5.5, 22.5, 7);
    body.lineTo(25, 11.5);
    body.quadTo(27, 12.2, 27, 14.5);
    body.lineTo(27, 19);
    body.quadTo(27, 20, 26, 20);
    body.lineTo(2, 20);
    body.quadTo(1, 20, 1, 19);
    QLinearGradient paint(0, 5, 0, 20);
    paint.setColorAt(0, kBlueLight);
    paint.setColorAt(1, kBlue);
    p.setPen(QPen(kLight, 1.2));
    p.setBrush(paint);
    p.drawPath(body);
    // windows
    QPainterPath windows;
    // Both windows are subpaths of one path. They do not overlap, and the body paint left between
    // x = 17.3 and 18.7 forms the pillar.
    windows.moveTo(10.5, 11);
    windows.lineTo(13.3, 7.4);
    windows.lineTo(17.3, 7.4);
    windows.lineTo(17.3, 11);
    windows.closeSubpath();
    windows.moveTo(18.7, 11);
    windows.lineTo(18.7, 7.4);
    windows.lineTo(21, 7.4);
    windows.lineTo(23, 11);
    windows.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x16, 0x22, 0x3d));
    p.drawPath(windows);
    // wheels
    for (qreal x : {7.5, 21.0}) {
        // The pen is set again for each wheel because the hub below switches it off.
        p.setPen(QPen(kDark, 1));
        p.setBrush(QColor(0x24, 0x24, 0x24));
        p.drawEllipse(QPointF(x, 20), 4.3, 4.3);
        p.setBrush(kLight);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, 20), 1.8, 1.8);
    }
    p.end();
    return img;
}

QImage plugPicture()
{
    QImage img;
    QPainter p;
    buttonCanvas(p, img);
    p.rotate(0);
    // cable
    p.setPen(roundPen(kLight, 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(3, 26);
    cable.cubicTo(3, 18, 10, 22, 11, 17);
    p.drawPath(cable);
    // plug body, tilted
    p.save();
    // The plug is drawn upright around its own origin, then moved and tilted as a whole, its
    // gradient included. The restore() after the prongs brings back the glyph coordinates that the
    // spark needs.
    p.translate(16, 12);
    p.rotate(-45);
    QLinearGradient body(-6, 0, 6, 0);
    body.setColorAt(0, kBlueLight);
    body.setColorAt(1, kBlue);
    p.setPen(QPen(kLight, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-6, -3, 12, 10), 2.5, 2.5);
    p.drawRoundedRect(QRectF(-3, 7, 6, 4), 1.2, 1.2);
    // prongs
    p.setPen(roundPen(kLight, 2.4));
    p.drawLine(QPointF(-3, -3), QPointF(-3, -9));
    p.drawLine(QPointF(3, -3), QPointF(3, -9));
    p.restore();
    // spark
    p.setPen(roundPen(QColor(0xff, 0xd2, 0x4a), 1.6));
    p.drawLine(QPointF(24, 2), QPointF(26, 0));
    p.drawLine(QPointF(25.5, 6), QPointF(27.5, 6));
    // A negative y still lands on the canvas, since buttonCanvas() shifts everything down by 2.
    // With half the pen width this stroke reaches -1.8, nearly the limit.
    p.drawLine(QPointF(20, 1), QPointF(20, -1));
    p.end();
    return img;
}

QImage updatePicture()
{
    QImage img;
    QPainter p;
    buttonCanvas(p, img);
    // chip outline
    p.setPen(QPen(kLight, 1.6));
    p.setBrush(QColor(0x1d, 0x30, 0x57));
    p.drawRoundedRect(QRectF(3, 15, 22, 11), 2.5, 2.5);
    p.setPen(roundPen(kLight, 1.4));
    for (int i = 0; i < 4; ++i) {
        // The pins stand at 7, 11.6, 16.2 and 20.8, within the chip's width of 3 to 25.
        const qreal x = 7 + i * 4.6;
        p.drawLine(QPointF(x, 26), QPointF(x, 28));
    }
    // down arrow into the chip
    QLinearGradient arrow(0, 0, 0, 20);
    arrow.setColorAt(0, kBlueLight);
    arrow.setColorAt(1, kBlue);
    QPainterPath a;
    // The arrow mirrors about x = 14. Its point at y = 19 lies below the chip's top edge at 15, so
    // it has to be drawn after the chip.
    a.moveTo(11, 0.5);
    a.lineTo(17, 0.5);
    a.lineTo(17, 9);
    a.lineTo(22, 9);
    a.lineTo(14, 19);
    a.lineTo(6, 9);
    a.lineTo(11, 9);
    a.closeSubpath();
    p.setPen(QPen(kLight, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(arrow);
    p.drawPath(a);
    p.end();
    return img;
}

QImage resetPicture()
{
    QImage img;
    QPainter p;
    buttonCanvas(p, img);
    const QPointF c(14, 14);
    const qreal r = 10;
    // The colours run counter-clockwise from 90 degrees, so the jump from the last colour back to
    // the first is at the top of the ring.
    QConicalGradient ring(c, 90);
    ring.setColorAt(0, kBlueLight);
    ring.setColorAt(1, kBlue);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(ring), 3.6, Qt::SolidLine, Qt::FlatCap));
    // counter-clockwise arrow: arc from 60 deg round to 350 deg, head at the start
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 70 * 16, 290 * 16);
    // This must equal the start angle of the arc, which covers 70 to 360 degrees, or the head
    // leaves the arc's end. The point comes out at about (17.4, 4.6).
    const qreal a = qDegreesToRadians(70.0);
    const QPointF tip = c + QPointF(std::cos(a) * r, -std::sin(a) * r);
    p.setPen(QPen(kLight, 0.8));
    p.setBrush(kBlueLight);
    p.drawPath(arrowHead(tip, 70 + 100, 6));
    // centre dot
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawEllipse(c, 2.4, 2.4);
    p.end();
    return img;
}

// ---------------------------------------------------------- page background
// Mostly transparent: the page gradient shows through. Soft light from the
// top left and faint sound waves along the lower part; stretched to the page.

QImage background()
{
    // The light, the shade and the base lines are fractions of this size, but amplitudes, pen
    // widths and the pattern's pitch are pixels and do not follow a change.
    const int w = 1200, h = 750;
    QImage img = canvas(w, h);
    QPainter p(&img);
    prepare(p);
    QRadialGradient light(QPointF(w * 0.18, h * 0.05), w * 0.75);
    light.setColorAt(0, QColor(255, 255, 255, 26));
    light.setColorAt(0.6, QColor(255, 255, 255, 6));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), light);
    // Above h * 0.55 the gradient keeps its first, fully transparent colour, so filling the whole
    // picture darkens only the lower part.
    QLinearGradient shade(0, h * 0.55, 0, h);
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(img.rect(), shade);

    // sound waves: damped sine traces with different phases
    for (int k = 0; k < 7; ++k) {
        QPainterPath path;
        const qreal base = h * (0.70 + 0.025 * k);
        // The base lines run from 525 to 637.5 and the amplitudes from 28 to 82, so the lowest
        // trace stays above 720 of the 750 rows.
        const qreal amp = 28 + 9 * k;
        const qreal freq = 2 * M_PI / (w * (0.45 + 0.04 * k));
        for (int x = 0; x <= w; x += 4) {
            // The envelope is 0.35 at both edges and 1 in the middle, so the waves swell towards
            // the centre but never flatten out.
            const qreal envelope = 0.35 + 0.65 * std::sin(M_PI * x / w);
            const qreal y = base + amp * envelope * std::sin(freq * x + k * 0.7);
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        // The last trace, k = 6, has alpha 8 and width 1.1. Alpha reaches 0 at k = 10, so more
        // traces need smaller steps.
        p.setPen(QPen(QColor(0x9f, 0xbd, 0xff, 20 - k * 2), 2.0 - k * 0.15));
        p.drawPath(path);
    }
    // fine diagonal pattern, hardly visible
    p.setPen(QPen(QColor(255, 255, 255, 5), 1));
    // Each line climbs to the right by the full height, so the first ones start at -h; otherwise
    // the upper left corner would stay empty.
    for (int x = -h; x < w; x += 14)
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
    return img;
}

// ------------------------------------------------------------- check marks
// 22 x 22 like the indicator in the style sheet.

void drawBox(QPainter &p, const QColor &border, const QColor &fill)
{
    // The pen's outer edge lies at 1.0 and 21.0, which leaves one clear pixel around the box.
    p.setPen(QPen(border, 1.6));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.8, 1.8, 18.4, 18.4), 4, 4);
}

void drawCheck(QPainter &p, const QColor &c, qreal width)
{
    QPainterPath mark;
    mark.moveTo(5.5, 11.5);
    mark.lineTo(9.5, 15.5);
    mark.lineTo(17, 6);
    p.setPen(roundPen(c, width));
    // drawBox() leaves its fill set on the painter, and drawPath() would fill this open path as a
    // triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
}

QImage checkboxEmpty()
{
    QImage img = canvas(22, 22);
    QPainter p(&img);
    prepare(p);
    drawBox(p, kAccent, kDark);
    return img;
}

QImage checkHover()
{
    QImage img = canvas(22, 22);
    QPainter p(&img);
    prepare(p);
    drawBox(p, kBlue, QColor(0x24, 0x3a, 0x66));
    // With alpha 110 the mark stays fainter than the opaque, wider one of checkChecked().
    drawCheck(p, QColor(0x9f, 0xbd, 0xff, 110), 2.6);
    return img;
}

QImage checkChecked()
{
    QImage img = canvas(22, 22);
    QPainter p(&img);
    prepare(p);
    QLinearGradient fill(0, 0, 0, 22);
    fill.setColorAt(0, QColor(0x2c, 0x4a, 0x88));
    fill.setColorAt(1, kNavy);
    drawBox(p, kBlueLight, QColor(0x26, 0x40, 0x75));
    drawCheck(p, QColor(0x6d, 0xd1, 0x6f), 3.0);
    return img;
}

QImage downArrow()
{
    QImage img = canvas(14, 10);
    QPainter p(&img);
    prepare(p);
    QPainterPath a;
    a.moveTo(1.5, 2);
    a.lineTo(12.5, 2);
    a.lineTo(7, 8.5);
    a.closeSubpath();
    // The 1 wide round pen softens the corners and widens the triangle to x = 1 to 13 of the 14
    // pixels.
    p.setPen(roundPen(kLight, 1));
    p.setBrush(kLight);
    p.drawPath(a);
    return img;
}

QImage handle()
{
    QImage img = canvas(8, 24);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    // Gives five rows, at y = 3, 7, 11, 15 and 19. The dark dots sit 0.6 lower and come first, so
    // they show only as a shadow under the coloured ones.
    for (int y = 3; y < 22; y += 4) {
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawEllipse(QPointF(2.5, y + 0.6), 1.2, 1.2);
        p.drawEllipse(QPointF(5.5, y + 0.6), 1.2, 1.2);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(2.5, y), 1.1, 1.1);
        p.drawEllipse(QPointF(5.5, y), 1.1, 1.1);
    }
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    // The constructor takes Qt's own options such as -platform out of argc and argv, so the
    // argument count has to be checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zvo_artwork <myBin folder> [<icon theme folder>]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // With &= the save() call runs even when ok is already false, so one run reports all files
    // that cannot be written.
    ok &= save(appIcon(256), dir, QStringLiteral("icons/zvoTonwerk.png"));
    ok &= save(scanPicture(), dir, QStringLiteral("media/scan-button_small.png"));
    ok &= save(carPicture(), dir, QStringLiteral("media/button_manual_select_car.png"));
    ok &= save(plugPicture(), dir, QStringLiteral("media/button_disconnect_connect.png"));
    ok &= save(updatePicture(), dir, QStringLiteral("media/button_sw_update.png"));
    ok &= save(resetPicture(), dir, QStringLiteral("media/button_reset.png"));
    ok &= save(background(), dir, QStringLiteral("media/backgnd.png"));
    ok &= save(checkHover(), dir, QStringLiteral("media/haken-active.png"));
    ok &= save(checkChecked(), dir, QStringLiteral("media/haken-hover.png"));
    ok &= save(checkboxEmpty(), dir, QStringLiteral("images/checkbox.png"));
    ok &= save(downArrow(), dir, QStringLiteral("images/down_arrow.png"));
    ok &= save(handle(), dir, QStringLiteral("images/handle.png"));
    if (argc == 3) {
        // The desktop's icon theme: hicolor/<n>x<n>/apps/<application id>.png.
        const QString themeDir = QString::fromLocal8Bit(argv[2]);
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
            // The icon is painted anew for each size rather than shrunk from a bitmap. arg()
            // replaces both %1, so size 16 goes to hicolor/16x16/apps.
            ok &= save(appIcon(size), themeDir,
                       QStringLiteral("hicolor/%1x%1/apps/de.zelvano.zvoTonwerk.png").arg(size));
        }
    }
    return ok ? 0 : 1;
}
