/*
 * Checks symbol drawing by reading pixels back from the rendered images. One list of names drives
 * both a test per symbol, which looks at colour and coverage, and a sheet saved for viewing. The
 * remaining tests pin down single points: marks cut out of filled discs, blank output for an
 * unknown name, and pixmap size and colour at a given request. A blank image passes the tint
 * check, so the tests count the drawn pixels as well.
 */
#include "Views/DesignSystem/Symbols.h"

#include "support/PixelProbe.h"
#include "support/Screenshots.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every pixel that is drawn at all carries the tint; the alpha is the drawing's coverage.
bool onlyTint(const QImage &image, const QColor &tint, int *drawn)
{
    *drawn = 0;
    // The count covers the whole image only when the result is true, since the scan stops at the
    // first wrong colour. Faint pixels are counted too, though their colour is not compared.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++*drawn;
            // Faint pixels are skipped because premultiplied storage rounds their colour away.
            // With alpha 10, a channel of 157 is stored as 6 and comes back as 153, already 4 off.
            // Above alpha 64 the rounding error stays below 2, within the tolerance of 3.
            if (c.alpha() > 64 && !PixelProbe::near(QColor(c.red(), c.green(), c.blue()), tint, 3))
                return false;
        }
    }
    return true;
}

const QStringList &symbolNames()
{
    // A name added here gets its own test and its own column in the sheet, which grows by 60
    // pixels.
    static const QStringList names{u"info.circle"_s, u"exclamationmark.triangle"_s, u"xmark.circle"_s,
                                   u"checkmark.circle"_s, u"tray"_s, u"lock.shield"_s, u"eye"_s, u"eye.slash"_s,
                                   u"checkmark.circle.fill"_s, u"exclamationmark.triangle.fill"_s,
                                   u"xmark.circle.fill"_s, u"sun.max"_s, u"moon"_s, u"circle.lefthalf.filled"_s,
                                   u"plus"_s, u"minus"_s, u"xmark"_s, u"checkmark"_s, u"trash"_s, u"cloud"_s,
                                   u"chevron.right"_s, u"chevron.left"_s, u"chevron.down"_s, u"chevron.up"_s,
                                   u"arrow.down"_s, u"arrow.up"_s, u"arrow.clockwise"_s, u"magnifyingglass"_s,
                                   u"doc"_s, u"doc.on.doc"_s, u"folder"_s, u"photo"_s, u"tag"_s, u"ellipsis"_s,
                                   u"arrow.triangle.branch"_s};
    return names;
}

class EverySymbol : public testing::TestWithParam<QString>
{
};

TEST_P(EverySymbol, IsDrawnInTheTintOnly)
{
    const QString name = GetParam();
    // Stops here for an unknown name, whose blank image would satisfy the tint check below.
    ASSERT_TRUE(Symbols::exists(name)) << name.toStdString();
    const QColor tint(0x2a, 0x9d, 0x8f);
    const QImage image = Symbols::pixmap(name, 24, tint).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(24, 24));
    int drawn = 0;
    EXPECT_TRUE(onlyTint(image, tint, &drawn)) << name.toStdString();
    // The bounds rule out both an empty picture and a solid square, which would fill all 576
    // pixels.
    EXPECT_GT(drawn, 24) << "draws something";
    EXPECT_LT(drawn, 24 * 24) << "leaves something transparent";
}

INSTANTIATE_TEST_SUITE_P(Names, EverySymbol, testing::ValuesIn(symbolNames()));

// Every symbol at three sizes, dark on light and light on dark, for review by eye.
TEST(Symbols, RenderASheet)
{
    const int sizes[] = {13, 16, 22, 48};
    // The image starts with undefined contents. The two background bands, each 4 * 56 = 224 pixels
    // high, together cover all 448 rows, so no separate clearing is needed.
    QImage sheet(int(symbolNames().size()) * 60 + 10, 2 * 4 * 56, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    for (int scheme = 0; scheme < 2; ++scheme) {
        const QColor background = scheme == 0 ? QColor(0xf4, 0xf1, 0xea) : QColor(0x1c, 0x1d, 0x21);
        const QColor ink = scheme == 0 ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xe8, 0xe4, 0xda);
        painter.fillRect(0, scheme * 4 * 56, sheet.width(), 4 * 56, background);
        for (int i = 0; i < symbolNames().size(); ++i) {
            for (int s = 0; s < 4; ++s) {
                // Each cell is 60 wide and 56 high, enough for the largest size of 48. For i = 2,
                // s = 3 in the second scheme the square starts at x = 130 and y = 224 + 168 + 4 =
                // 396, and ends at 444, inside the sheet.
                const QRectF square(10 + i * 60, scheme * 4 * 56 + s * 56 + 4, sizes[s], sizes[s]);
                Symbols::paint(painter, square, symbolNames().at(i), ink);
            }
        }
    }
    // Drawing is finished before the image is written out.
    painter.end();
    EXPECT_TRUE(sheet.save(screenshotDirectory() + u"/symbols.png"_s));
}

TEST(Symbols, FilledSymbolsKnockTheirMarkOut)
{
    // A point on the mark is transparent, the disc around it is not.
    const struct
    {
        QString name;
        // Must lie well within the cut-out at size 48, because the alpha there has to be exactly 0
        // and a smoothed edge pixel would fail.
        QPoint onMark;
    } rows[] = {{u"checkmark.circle.fill"_s, {27, 24}}, {u"xmark.circle.fill"_s, {24, 24}}};
    for (const auto &row : rows) {
        const QImage image = Symbols::pixmap(row.name, 48, Qt::black).toImage();
        EXPECT_EQ(image.pixelColor(row.onMark).alpha(), 0) << row.name.toStdString();
        EXPECT_EQ(image.pixelColor(24, 8).alpha(), 255) << row.name.toStdString();
    }
}

TEST(Symbols, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(Symbols::exists(u"no.such.symbol"_s));
    const QImage image = Symbols::pixmap(u"no.such.symbol"_s, 16, Qt::red).toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    int drawn = 0;
    // The result is ignored because it is true for a blank image; the count is what matters. Even
    // a scan that stopped early would have counted at least one pixel.
    onlyTint(image, Qt::red, &drawn);
    EXPECT_EQ(drawn, 0);
}

TEST(Symbols, PixmapsFollowTheDevicePixelRatio)
{
    // 22 logical pixels at a ratio of 2.0 give 44 device pixels a side, and size() reports device
    // pixels.
    const QPixmap image = Symbols::pixmap(u"tray"_s, 22, Qt::white, 2.0);
    EXPECT_EQ(image.size(), QSize(44, 44));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    // Different colours are different cache entries.
    EXPECT_NE(Symbols::pixmap(u"tray"_s, 22, Qt::white).toImage(), Symbols::pixmap(u"tray"_s, 22, Qt::red).toImage());
}

} // namespace
