/*
 * Checks the colours and the font the highlighter gives a piece of text. A result holds formatted
 * ranges, a base colour for the text outside them, and a font; coloured() turns the ranges into
 * pairs of text and colour that can be compared and printed. themeWithSyntax() puts known colours
 * into the engine's current theme, so that each expected colour can be traced to one token type.
 * The remaining tests cover an unknown language, empty text and a highlighter without an engine.
 */
#include "Services/SyntaxHighlighter.h"
#include "Services/ThemeEngine.h"

#include "support/SyntaxPrinters.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using T = SyntaxTokenType;

// A range of the result as the text it covers and its colour.
struct Coloured
{
    QString text;
    QColor color;
    friend bool operator==(const Coloured &, const Coloured &) = default;
};

void PrintTo(const Coloured &span, std::ostream *os)
{
    PrintTo(span.text, os);
    *os << ' ' << span.color.name().toStdString();
}

// Keeps the order of the ranges, so comparing two lists also checks that order. Only the
// foreground colour is looked at.
QList<Coloured> coloured(const QString &text, const HighlightedText &result)
{
    QList<Coloured> spans;
    for (const auto &range : result.formats)
        spans.append({text.mid(range.start, range.length), range.format.foreground().color()});
    return spans;
}

// The current theme with its nine syntax colours replaced, in token-type order.
Theme themeWithSyntax(const Theme &base, const QString &id, const QStringList &colors)
{
    Theme theme = base;
    theme.id = id;
    SyntaxColors &syntax = theme.colors.syntax;
    // The order has to match the values of SyntaxTokenType, since the palette test finds a type's
    // colour at nineColors[int(type)]. A theme field added to the enum needs its place here and a
    // tenth colour, and the loop bound raised.
    ThemeColor *fields[] = {&syntax.keyword, &syntax.type,     &syntax.string,    &syntax.comment, &syntax.number,
                            &syntax.property, &syntax.function, &syntax.directive, &syntax.plain};
    for (int i = 0; i < 9; ++i)
        *fields[i] = ThemeColor(colors.at(i));
    return theme;
}

// All nine differ, so two token types that were swapped would show up as a wrong colour.
const QStringList nineColors{u"#110001"_s, u"#220002"_s, u"#330003"_s, u"#440004"_s, u"#550005"_s,
                             u"#660006"_s, u"#770007"_s, u"#880008"_s, u"#990009"_s};

TEST(SyntaxHighlight, ReadsTheCurrentThemeOnEveryCall)
{
    TestThemeEngine theme;
    const SyntaxHighlighter highlighter(&theme.engine());
    // Taken as a value before the theme is replaced, to compare the old colour with the new one.
    const QColor first = theme->currentTheme().colors.syntax.keyword.color();
    EXPECT_EQ(coloured(u"let x"_s, highlighter.highlight(u"let x"_s, SourceLanguage::swift)),
              (QList<Coloured>{{u"let"_s, first}}));

    QStringList colors = nineColors;
    colors[0] = u"#12AB34"_s;
    theme->setCurrentTheme(themeWithSyntax(theme->currentTheme(), u"other"_s, colors));
    // If the starting theme already used this colour, the next check could not tell a fresh read
    // from a remembered one.
    ASSERT_NE(first, QColor(0x12, 0xAB, 0x34));
    // The same highlighter as before the change: it has to ask the engine again on each call. "x"
    // is plain text and gets no range.
    EXPECT_EQ(coloured(u"let x"_s, highlighter.highlight(u"let x"_s, SourceLanguage::swift)),
              (QList<Coloured>{{u"let"_s, QColor(0x12, 0xAB, 0x34)}}));
}

TEST(SyntaxHighlight, ThePaletteFollowsTheTokenTypes)
{
    TestThemeEngine theme;
    theme->setCurrentTheme(themeWithSyntax(theme->currentTheme(), u"nine"_s, nineColors));
    const SyntaxHighlighter highlighter(&theme.engine());

    const auto palette = highlighter.palette();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(palette[i], QColor(nineColors[i])) << i;

    // Holds six of the nine types. Property and function have no sample here, and plain appears as
    // the base colour. The comment's range ends before the line break, so "var" on the next line
    // is coloured as a keyword again.
    const QString text = u"@objc let n = 0x1F // note\nvar s: String = \"a\" #if"_s;
    const HighlightedText result = highlighter.highlight(text, SourceLanguage::swift);
    const auto color = [&](T type) { return QColor(nineColors[int(type)]); };
    // In text order, whatever order the rules found them in.
    EXPECT_EQ(coloured(text, result), (QList<Coloured>{{u"@objc"_s, color(T::directive)},
                                                       {u"let"_s, color(T::keyword)},
                                                       {u"0x1F"_s, color(T::number)},
                                                       {u"// note"_s, color(T::comment)},
                                                       {u"var"_s, color(T::keyword)},
                                                       {u"String"_s, color(T::type)},
                                                       {u"\"a\""_s, color(T::string)},
                                                       {u"#if"_s, color(T::directive)}}));
    EXPECT_EQ(result.base, color(T::plain));
}

TEST(SyntaxHighlight, UnknownTextGetsTheBaseOnly)
{
    TestThemeEngine theme;
    const SyntaxHighlighter highlighter(&theme.engine());
    // The quotes, the number and the // would all be coloured in Swift, so an empty result shows
    // that no rules ran.
    const HighlightedText result = highlighter.highlight(u"\"quoted\" 42 Capital // x"_s, SourceLanguage::unknown);
    EXPECT_TRUE(result.formats.isEmpty());
    EXPECT_EQ(result.base, theme->currentTheme().colors.syntax.plain.color());

    // The desktop's fixed-pitch face at its ordinary text size, whatever the theme's fonts say.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(result.font.family(), fixed.family());
    EXPECT_EQ(result.font.pointSizeF(), general.pointSizeF());
    // The font does not depend on the language.
    EXPECT_EQ(highlighter.highlight(u"let"_s, SourceLanguage::swift).font, result.font);
}

TEST(SyntaxHighlight, EmptyTextHasNoRanges)
{
    TestThemeEngine theme;
    // The null text still gets the theme's base colour, so a caller can use the result without a
    // special case.
    const HighlightedText result = SyntaxHighlighter(&theme.engine()).highlight({}, SourceLanguage::swift);
    EXPECT_TRUE(result.formats.isEmpty());
    EXPECT_EQ(result.base, theme->currentTheme().colors.syntax.plain.color());
}

TEST(SyntaxHighlight, WithoutAnEngineUsesTheFallbackTheme)
{
    const SyntaxColors fallback = ThemeEngine::fallbackTheme().colors.syntax;
    // A default-constructed highlighter has no engine to ask, so its colours come from
    // ThemeEngine::fallbackTheme().
    const HighlightedText result = SyntaxHighlighter().highlight(u"return 1"_s, SourceLanguage::python);
    EXPECT_EQ(coloured(u"return 1"_s, result),
              (QList<Coloured>{{u"return"_s, fallback.keyword.color()}, {u"1"_s, fallback.number.color()}}));
    EXPECT_EQ(result.base, fallback.plain.color());
}

} // namespace
