// Paints the program's icons into "images/" below the folder given as the only argument and
// writes there the resource list "trelvik.qrc" that names them, so they are found under
// ":images/". Run at build time; the icons are plain shapes, so no font is needed.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every icon is drawn on a 32 x 32 canvas and scaled to its size.
constexpr qreal kCanvas = 32.0;

// The shared dark line colour for outlines, shackles and pencils.
const QColor kOutline(60, 60, 60);

// Paints a padlock in canvas units: a thick round-capped shackle, then a body of the given colour
// that covers the shackle's lower ends, then a keyhole made of a dot and a slot.
void DrawPadlock(QPainter& p, const QColor& body, bool open)
{
    QPen shackle(kOutline, 3.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // When open, the whole shackle rises by 6. The right leg then ends where the arc ends
    // (lineTo(22, 4)), so it has no length, and the left leg stops at 9, clear of the body's top
    // at 14. When closed, both legs reach 15, just inside the body.
    const qreal lift = open ? 6.0 : 0.0;
    arc.moveTo(10, 15 - lift);
    arc.lineTo(10, 10 - lift);
    // The half-ellipse starts at its left point, at 180 degrees, and sweeps -180 degrees over its
    // top to the right point (22, 10 - lift).
    arc.arcTo(10, 3 - lift, 12, 14, 180, -180);
    arc.lineTo(22, open ? 10 - lift : 15);
    p.drawPath(arc);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(6, 14, 20, 15), 3, 3);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(16, 20.5), 2.2, 2.2);
    p.drawRect(QRectF(15.3, 21, 1.4, 4.5));
}

// A white page with grey text lines every 4 units. The lines start 5 below the top and stop once
// they would come within 3 of the bottom. For the copy icon's sheet (4, 3, 16, 20), the bottom is
// 23, so lines fall at 8, 12 and 16.
void DrawSheet(QPainter& p, const QRectF& sheet)
{
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    for (qreal y = sheet.top() + 5; y < sheet.bottom() - 3; y += 4)
        p.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
}

// save and restore keep the move and the rotation away from whatever the caller draws next.
void DrawPencil(QPainter& p)
{
    p.save();
    p.translate(21, 21);
    // After the -45 degree turn, the local +y axis points to the lower right. The tip at local y
    // 10 lands near (28, 28), and the eraser end at -14 lands near (11, 11).
    p.rotate(-45);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(245, 190, 60));
    p.drawRect(QRectF(-3, -11, 6, 15));
    QPolygonF tip;
    tip << QPointF(-3, 4) << QPointF(3, 4) << QPointF(0, 10);
    p.setBrush(QColor(240, 220, 180));
    p.drawPolygon(tip);
    p.setBrush(QColor(230, 120, 130));
    p.drawRect(QRectF(-3, -14, 6, 3));
    p.restore();
}

void DrawAdd(QPainter& p)
{
    p.setPen(QPen(QColor(30, 120, 40), 1.5));
    p.setBrush(QColor(70, 180, 80));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 9), QPointF(16, 23));
    p.drawLine(QPointF(9, 16), QPointF(23, 16));
}

void DrawDelete(QPainter& p)
{
    p.setPen(QPen(QColor(200, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
}

// The second sheet is drawn later and lower right, so it covers part of the first.
void DrawCopy(QPainter& p)
{
    DrawSheet(p, QRectF(4, 3, 16, 20));
    DrawSheet(p, QRectF(12, 9, 16, 20));
}

// The clip is drawn last so it sits on top of both the board and the sheet.
void DrawPaste(QPainter& p)
{
    p.setPen(QPen(QColor(100, 60, 20), 1.5));
    p.setBrush(QColor(180, 120, 60));
    p.drawRoundedRect(QRectF(5, 5, 22, 25), 2, 2);
    DrawSheet(p, QRectF(9, 10, 14, 17));
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(QRectF(11, 2, 10, 6), 2, 2);
}

void DrawEditNode(QPainter& p)
{
    p.setPen(QPen(kOutline, 2));
    p.drawLine(QPointF(8, 8), QPointF(8, 24));
    p.drawLine(QPointF(8, 16), QPointF(16, 16));
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(80, 130, 220));
    // Three blue nodes on the ends of the drawn lines, on top of the lines, before the pencil is
    // laid over them.
    for (const QPointF& node : {QPointF(8, 7), QPointF(8, 25), QPointF(17, 16)})
        p.drawEllipse(node, 4, 4);
    DrawPencil(p);
}

// A 3 x 3 grid of 7-unit squares from (3, 3) to (24, 24); squares with row equal to column get the
// first colour.
void DrawEditRange(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            p.setBrush(row == column ? QColor(165, 166, 255) : QColor(166, 255, 165));
            p.drawRect(QRectF(3 + 7 * column, 3 + 7 * row, 7, 7));
        }
    DrawPencil(p);
}

void DrawRebuild(QPainter& p)
{
    p.setPen(QPen(QColor(40, 110, 200), 3.5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(6, 6, 20, 20);
    // Angles are in sixteenths of a degree. The two 150 degree arcs cover 100 to 250 and 280 to
    // 430 (that is, 70), leaving 30 degree gaps near the top and bottom, where the two arrowheads
    // go.
    p.drawArc(circle, 100 * 16, 150 * 16);
    p.drawArc(circle, 280 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 200));
    QPolygonF upper;
    upper << QPointF(20, 2) << QPointF(26, 8) << QPointF(18, 11);
    QPolygonF lower;
    lower << QPointF(12, 30) << QPointF(6, 24) << QPointF(14, 21);
    p.drawPolygon(upper);
    p.drawPolygon(lower);
}

// The suit signs of the range editor's suit toggles, in the card faces' suit colours.
QPainterPath HeartShape()
{
    QPainterPath heart;
    heart.moveTo(16, 28);
    heart.cubicTo(4, 19, 2, 12, 5, 8);
    heart.cubicTo(8, 3, 14, 4, 16, 10);
    heart.cubicTo(18, 4, 24, 3, 27, 8);
    heart.cubicTo(30, 12, 28, 19, 16, 28);
    return heart;
}

void DrawHeart(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 0, 0));
    p.drawPath(HeartShape());
}

void DrawDiamond(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 192));
    p.drawPolygon(QPolygonF() << QPointF(16, 3) << QPointF(27, 16) << QPointF(16, 29) << QPointF(5, 16));
}

// Draws with the pen and brush the caller set, a triangle from an apex at (16, 18) to a base on y
// 29.
void DrawStem(QPainter& p)
{
    p.drawPolygon(QPolygonF() << QPointF(16, 18) << QPointF(20, 29) << QPointF(12, 29));
}

void DrawSpade(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // A heart upside down, a little raised, on a stem.
    p.save();
    p.translate(0, 28);
    p.scale(1, -1);
    p.translate(0, 5);
    p.drawPath(HeartShape());
    p.restore();
    DrawStem(p);
}

void DrawClub(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 150, 0));
    p.drawEllipse(QPointF(16, 9), 6, 6);
    p.drawEllipse(QPointF(9.5, 18), 6, 6);
    p.drawEllipse(QPointF(22.5, 18), 6, 6);
    DrawStem(p);
}

// A small playing card seen from the front, a red or black pip in its middle.
void DrawCard(QPainter& p, const QRectF& card, const QColor& pip)
{
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(pip);
    // The pip's radius is a fifth of the card's width: 1.8 for the flop's 9-wide cards.
    p.drawEllipse(card.center(), card.width() / 5, card.width() / 5);
}

// The three cards of a flop, fanned out above `baseline`.
void DrawFlop(QPainter& p, qreal baseline)
{
    const QColor pips[] = {QColor(192, 0, 0), QColor(40, 40, 40), QColor(0, 0, 192)};
    // Cards are 9 wide and 8 apart, so each covers 1 unit of the one before. They span x 4 to 29,
    // and y from baseline - 14 to baseline - 1: for baseline 22, y 8 to 21.
    for (int k = 0; k < 3; ++k)
        DrawCard(p, QRectF(4 + 8 * k, baseline - 14, 9, 13), pips[k]);
}

void DrawOpenFlop(QPainter& p)
{
    // An open folder with the flop coming out of it.
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(230, 180, 40));
    // The back of the folder is drawn first, the cards next, and the front flap last. The flap
    // spans y 19 to 29, so it hides the cards' lower 2 units, and they seem to rise out of the
    // folder.
    p.drawPolygon(QPolygonF() << QPointF(2, 12) << QPointF(10, 12) << QPointF(12, 14) << QPointF(28, 14)
                              << QPointF(28, 29) << QPointF(2, 29));
    DrawFlop(p, 22);
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(245, 205, 80));
    p.drawPolygon(QPolygonF() << QPointF(6, 19) << QPointF(31, 19) << QPointF(27, 29) << QPointF(2, 29));
}

void DrawSaveFlop(QPainter& p)
{
    // A disk with the flop on its label.
    p.setPen(QPen(QColor(20, 50, 110), 1.2));
    p.setBrush(QColor(50, 100, 190));
    p.drawPolygon(QPolygonF() << QPointF(3, 3) << QPointF(25, 3) << QPointF(29, 7) << QPointF(29, 29)
                              << QPointF(3, 29));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(9, 3, 13, 8));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(6, 14, 20, 15));
    // In the flop's units a point (x, y) lands at (4.5 + 0.75x, 8.5 + 0.75y). The cards' box, x 4
    // to 29 and y 8 to 21, becomes x 7.5 to 26.25 and y 14.5 to 24.25, inside the label (6, 14,
    // 20, 15).
    p.save();
    p.translate(4.5, 8.5);
    p.scale(0.75, 0.75);
    DrawFlop(p, 22);
    p.restore();
}

// A player as a head and shoulders, in his seat's colour of the program's sign.
void DrawPlayer(QPainter& p, const QPointF& head, qreal size, const QColor& colour)
{
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(colour);
    QPainterPath shoulders;
    // The shoulders rise from y + 2.4 size to about y + 0.9 size, and the head circle (radius 0.55
    // size) is drawn last over them. For head (16, 8) and size 9, the shoulders span x 7 to 25 and
    // reach y 29.6.
    shoulders.moveTo(head.x() - size, head.y() + 2.4 * size);
    shoulders.cubicTo(head.x() - size, head.y() + 0.9 * size, head.x() + size, head.y() + 0.9 * size,
                      head.x() + size, head.y() + 2.4 * size);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.drawEllipse(head, 0.55 * size, 0.55 * size);
}

// Indexed 0 to 2 by both DrawThreePlayers and DrawProgramIcon, and the first two also by the
// player icons.
const QColor kSeatColours[] = {QColor(220, 60, 60), QColor(60, 110, 220), QColor(240, 200, 40)};

void DrawThreePlayers(QPainter& p)
{
    DrawPlayer(p, QPointF(8, 10), 5.5, kSeatColours[0]);
    DrawPlayer(p, QPointF(24, 10), 5.5, kSeatColours[1]);
    DrawPlayer(p, QPointF(16, 15), 6.5, kSeatColours[2]);
}

void DrawGoTo(QPainter& p)
{
    // An arrow out of the preflop tree towards the main window.
    p.setPen(QPen(kOutline, 2));
    p.drawLine(QPointF(5, 6), QPointF(5, 26));
    p.drawLine(QPointF(5, 16), QPointF(11, 16));
    p.setPen(QPen(QColor(30, 120, 40), 1.2));
    p.setBrush(QColor(70, 180, 80));
    p.drawPolygon(QPolygonF() << QPointF(12, 12) << QPointF(20, 12) << QPointF(20, 6) << QPointF(30, 16)
                              << QPointF(20, 26) << QPointF(20, 20) << QPointF(12, 20));
}

// The program's own sign: three seats around a green table.
void DrawProgramIcon(QPainter& p)
{
    p.setPen(QPen(QColor(90, 55, 25), 2));
    p.setBrush(QColor(30, 120, 60));
    p.drawEllipse(QRectF(3, 7, 26, 18));
    p.setPen(QPen(Qt::white, 1));
    const QPointF places[] = {QPointF(9, 16), QPointF(23, 16), QPointF(16, 21)};
    for (int k = 0; k < 3; ++k) {
        p.setBrush(kSeatColours[k]);
        p.drawEllipse(places[k], 3.5, 3.5);
    }
}

// name is both the PNG's base name and its resource entry; size is the square image's edge in
// pixels; draw paints in 32-unit canvas coordinates.
struct Icon {
    const char* name;
    int size;
    std::function<void(QPainter&)> draw;
};

bool WriteIcon(const QDir& folder, const Icon& icon)
{
    QImage image(icon.size, icon.size, QImage::Format_ARGB32_Premultiplied);
    // Pixels outside the shapes stay transparent.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 32-unit canvas is scaled to the image: 12 / 32 = 0.375 for block_2, and 64 / 32 = 2
        // for icon2.
        painter.scale(icon.size / kCanvas, icon.size / kCanvas);
        icon.draw(painter);
    }
    return image.save(folder.filePath(QString::fromLatin1(icon.name) + QStringLiteral(".png")), "PNG");
}

bool WriteResourceList(const QDir& folder, const std::vector<Icon>& icons)
{
    // QSaveFile writes a temporary file and commit replaces the list only if every write
    // succeeded, so a failed run leaves any earlier list whole.
    QSaveFile file(folder.filePath(QStringLiteral("trelvik.qrc")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<RCC>\n  <qresource prefix=\"/\">\n";
    for (const Icon& icon : icons)
        out << "    <file>images/" << icon.name << ".png</file>\n";
    out << "  </qresource>\n</RCC>\n";
    out.flush();
    return file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Exit code 2 for a wrong argument count; 1 for any failure to create or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::vector<Icon> icons = {
        {"add", 32, DrawAdd},
        {"block", 32, [](QPainter& p) { DrawPadlock(p, QColor(230, 180, 40), false); }},
        {"block_half", 32, [](QPainter& p) { DrawPadlock(p, QColor(230, 180, 40), true); }},
        // Inline beside the text of a locked tree item, so it has the height of a text line.
        {"block_2", 12, [](QPainter& p) { DrawPadlock(p, QColor(220, 70, 50), false); }},
        {"copy", 32, DrawCopy},
        {"delete", 32, DrawDelete},
        {"edit_node", 32, DrawEditNode},
        {"edit_range", 32, DrawEditRange},
        {"paste", 32, DrawPaste},
        {"rebuild", 32, DrawRebuild},
        {"openflop", 32, DrawOpenFlop},
        {"saveflop", 32, DrawSaveFlop},
        {"player1", 32, [](QPainter& p) { DrawPlayer(p, QPointF(16, 8), 9, kSeatColours[0]); }},
        {"player2", 32, [](QPainter& p) { DrawPlayer(p, QPointF(16, 8), 9, kSeatColours[1]); }},
        {"both", 32, DrawThreePlayers},
        {"goto", 32, DrawGoTo},
        {"icon2", 64, DrawProgramIcon},
        {"h", 32, DrawHeart},
        {"d", 32, DrawDiamond},
        {"s", 32, DrawSpade},
        {"c", 32, DrawClub},
    };
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QDir images(folder.filePath(QStringLiteral("images")));
    // mkpath(".") creates the images folder and any missing parents, and succeeds if they already
    // exist.
    if (!images.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(images.path()));
        return 1;
    }
    // Stops at the first icon that cannot be written; the resource list is written only after
    // every icon has been saved.
    for (const Icon& icon : icons) {
        if (!WriteIcon(images, icon)) {
            std::fprintf(stderr, "cannot write %s.png\n", icon.name);
            return 1;
        }
    }
    if (!WriteResourceList(folder, icons)) {
        std::fprintf(stderr, "cannot write the resource list\n");
        return 1;
    }
    return 0;
}
