// Draws the about box's banner (bitmap 2001): a handheld sending waves to
// the name "Zorva". Run once by scripts/make-pictures; the PNG is kept
// in the repository.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Exits with 2 before drawing anything when no output folder is given, and with 1 when the PNG
// cannot be written.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int width = 320, height = 110;  // 160 x 55 dialog units, doubled
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The gradient runs diagonally from the top-left to the bottom-right corner and covers the
    // whole opaque image.
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(18, 32, 64));
    sky.setColorAt(1, QColor(24, 96, 120));
    painter.fillRect(image.rect(), sky);

    // The handheld.
    painter.setPen(QPen(QColor(220, 220, 230), 2));
    painter.setBrush(QColor(60, 64, 80));
    // Body is 46 by 78 with 8-pixel corners. The screen is inset 7 pixels from its sides, and the
    // button is centred at x 45, the body's middle (22 + 46 / 2).
    painter.drawRoundedRect(QRectF(22, 16, 46, 78), 8, 8);
    painter.setBrush(QColor(255, 187, 45));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(29, 24, 32, 40));
    painter.setBrush(QColor(200, 200, 210));
    painter.drawEllipse(QPointF(45, 80), 6, 6);

    // Waves towards the name.
    painter.setBrush(Qt::NoBrush);
    // Three quarter arcs share the centre (76, 55) with radii 14, 25 and 36 and alpha 220, 160 and
    // 100, so they fade outwards. Angles are in sixteenths of a degree: from -45° across 90°, the
    // arc faces right.
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(QColor(255, 187, 45, 220 - i * 60), 3, Qt::SolidLine, Qt::RoundCap));
        const double r = 14 + i * 11;
        painter.drawArc(QRectF(76 - r, 55 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }

    QFont title("DejaVu Sans", 34, QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(250, 250, 255));
    painter.drawText(QRectF(118, 12, 200, 56), Qt::AlignLeft | Qt::AlignVCenter, "Zorva");
    QFont subtitle("DejaVu Sans", 10);
    painter.setFont(subtitle);
    painter.setPen(QColor(200, 220, 235));
    painter.drawText(QRectF(120, 66, 200, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8("Winamp-Fernbedienung"));
    // Ends painting before the image is saved.
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bitmap2001.png"), "PNG")
               ? 0
               : 1;
}
