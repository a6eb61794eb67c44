#include "widgets/cards/CardFace.h"

#include "model/cards/Cards.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int kCentreX = 30;
constexpr int kCentreY = 40;
constexpr int kWidth = 40;
constexpr int kHeight = 60;

QImage PaintedCard(int card, bool disable)
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawCard(painter, kCentreX, kCentreY, kWidth, kHeight, card, disable);
    return image;
}

// A face pixel in the top-right corner, clear of the letters: the gradient runs from the
// suit colour a half card above the centre to black a half card below, so the top edge
// shows three quarters of the suit colour.
QColor TopFacePixel(const QImage& image)
{
    return image.pixelColor(kCentreX + kWidth / 2 - 4, kCentreY - kHeight / 2 + 3);
}

TEST(CardFaceTest, FaceRunsFromTheSuitColourTowardBlack)
{
    struct Case {
        const char* card;
        int red, green, blue;
    };
    const Case cases[] = {
        {"Ah", 192, 0, 0}, {"Kd", 0, 0, 192}, {"As", 192, 192, 192}, {"Ac", 0, 192, 0}, {"2c", 0, 192, 0},
    };
    for (const Case& c : cases) {
        const QImage image = PaintedCard(ParseCard(QLatin1String(c.card)), false);
        const QColor top = TopFacePixel(image);
        const QColor bottom = image.pixelColor(kCentreX + kWidth / 2 - 4, kCentreY + kHeight / 2 - 2);
        SCOPED_TRACE(c.card);
        EXPECT_NEAR(top.red(), c.red * 0.73, 6);
        EXPECT_NEAR(top.green(), c.green * 0.73, 6);
        EXPECT_NEAR(top.blue(), c.blue * 0.73, 6);
        EXPECT_LT(bottom.red() + bottom.green() + bottom.blue(), top.red() + top.green() + top.blue());
        // Outside the face nothing is painted.
        EXPECT_EQ(image.pixelColor(kCentreX - kWidth / 2 - 2, kCentreY), QColor(Qt::white));
    }
}

TEST(CardFaceTest, UsedCardIsFramedInRed)
{
    const int card = ParseCard(QStringLiteral("7c"));
    const QPoint leftEdge(kCentreX - kWidth / 2, kCentreY);
    EXPECT_EQ(PaintedCard(card, true).pixelColor(leftEdge), QColor(Qt::red));
    EXPECT_NE(PaintedCard(card, false).pixelColor(leftEdge), QColor(Qt::red));
}

TEST(CardFaceTest, DisplayOrderRunsFromTheAceOfHeartsToTheDeuceOfClubs)
{
    const std::pair<int, const char*> cases[] = {{0, "Ah"}, {1, "Ad"}, {3, "Ac"}, {4, "Kh"}, {50, "2s"}, {51, "2c"}};
    for (const auto& [displayIndex, card] : cases)
        EXPECT_EQ(CardToString(CardOfDisplayIndex(displayIndex)), QLatin1String(card)) << displayIndex;
}

} // namespace
