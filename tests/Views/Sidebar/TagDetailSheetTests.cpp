#include "Views/Sidebar/TagDetailSheet.h"

#include "Models/TovikTheme.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Under a theme other than the default the sheet and its text are the theme's, in light and dark:
// the sheet on the panel colour, the text in a field of the theme.
TEST(TagDetailSheet, DrawsInTheThemesColours)
{
    TestThemeEngine theme;
    theme->preview(TovikTheme::shoq());
    TagDetailSheet sheet(u"v1.2"_s, u"tag v1.2\nTagger: Ann <ann@example.org>\n\n  Release notes"_s);
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    WindowTheme::attach(&sheet, &theme.engine());
    saveLightAndDarkScreenshots(sheet, u"tag-detail-sheet-themed"_s,
                                QSize(TagDetailSheet::sheetWidth, TagDetailSheet::sheetHeight));
    auto *text = sheet.findChild<QPlainTextEdit *>(u"tag-detail-sheet.text"_s);
    ASSERT_NE(text, nullptr);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setScheme(sheet, scheme);
        const ThemeTokens &tokens = theme->tokens(scheme);
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(sheet, QPoint(6, sheet.height() - 6)), tokens.panel));
        // Below the last line of the text.
        const QPoint inText = text->mapTo(&sheet, QPoint(text->width() / 2, text->height() - 12));
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(sheet, inText), tokens.input));
        EXPECT_EQ(text->palette().color(QPalette::Text), tokens.fg);
        EXPECT_EQ(sheet.findChild<QLabel *>(u"tag-detail-sheet.title"_s)->palette().color(QPalette::WindowText),
                  tokens.fg);
    }
}

} // namespace
