#include "Views/Common/CodeTextLayout.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QFont codeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    return font;
}

// Lines a plain text layout makes of the text, the first line `indent` narrower.
int laidOutLines(const QString &text, const QFont &font, qreal width, qreal indent, qreal tabStop)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabStop);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(lines++ == 0 ? width - indent : width);
    layout.endLayout();
    return qMax(1, lines);
}

} // namespace

// Around the width of a column, a line that is counted without a layout must agree with one that
// is laid out: a line said to fit that the painter then wraps would be cut off.
TEST(CodeTextLayout, CountsLinesAsATextLayoutWrapsThem)
{
    const CodeTextLayout code(codeFont());
    const qreal width = 40 * code.advance();
    const QStringList shapes{u"x"_s, u"ab cd "_s, u"if (a) { b(); } "_s, u"        "_s};
    for (const QString &shape : shapes) {
        for (qsizetype length = 1; length <= 130; ++length) {
            QString text;
            while (text.size() < length)
                text += shape;
            text.truncate(length);
            for (const qreal indent : {0.0, code.advance()}) {
                SCOPED_TRACE(text.toStdString() + " indent " + std::to_string(indent));
                EXPECT_EQ(code.lineCount(text, width, indent),
                          laidOutLines(text, code.font(), width, indent, 4 * code.advance()));
            }
        }
    }
}

struct WideCase
{
    const char *name;
    QString text;
    int minimumLines;
};

class CodeTextLayoutWide : public testing::TestWithParam<WideCase> {};

// Characters that are not printable ASCII are measured: a tab or a wide character can take more
// than one cell, so the length alone could call these texts one line. (How wide a CJK character is
// depends on the fonts installed; the count must agree with a real layout either way.)
TEST_P(CodeTextLayoutWide, MeasuresTextThatIsNotOneCellPerCharacter)
{
    const CodeTextLayout code(codeFont());
    const qreal width = 30 * code.advance();
    ASSERT_LE(GetParam().text.size() * code.advance(), width - 1);
    const int lines = code.lineCount(GetParam().text, width);
    EXPECT_GE(lines, GetParam().minimumLines);
    EXPECT_EQ(lines, laidOutLines(GetParam().text, code.font(), width, 0, 4 * code.advance()));
}

INSTANTIATE_TEST_SUITE_P(Texts, CodeTextLayoutWide,
                         testing::Values(WideCase{"tabs", u"\t\t\t\t\t\t\t\tx"_s, 2},
                                         WideCase{"wide", QString(28, QChar(0x6f22)), 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CodeTextLayout, EmptyTextAndNarrowColumnsStillTakeALine)
{
    const CodeTextLayout code(codeFont());
    EXPECT_EQ(code.lineCount(QString(), 100), 1);
    EXPECT_EQ(code.height(QString(), 100), int(std::ceil(code.lineHeight())));
    // Narrower than one character: one character per line, never a endless count.
    EXPECT_EQ(code.lineCount(u"abc"_s, 0), 3);
    EXPECT_EQ(code.lineCount(u"abc"_s, -5, 20), 3);
}

struct CutCase
{
    const char *name;
    qsizetype length;
    bool cut;
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

class CodeTextLayoutCut : public testing::TestWithParam<CutCase> {};

// A row shows a line whole up to the bound and, past it, its start and the mark; cutting what a
// row shows changes nothing.
TEST_P(CodeTextLayoutCut, ShowsALineWholeOrItsStartAndTheMark)
{
    QString line;
    for (qsizetype n = 0; line.size() < GetParam().length; ++n)
        line += u"v"_s + QString::number(n) + u"=f(a,b);"_s;
    line.truncate(GetParam().length);
    const QString shown = CodeTextLayout::shownText(line);
    if (GetParam().cut) {
        EXPECT_EQ(shown, line.first(CodeTextLayout::maxLineLength) + CodeTextLayout::cutMark);
        EXPECT_EQ(CodeTextLayout::shownCode(line), line.first(CodeTextLayout::maxLineLength));
    } else {
        EXPECT_EQ(shown, line);
        EXPECT_EQ(CodeTextLayout::shownCode(line), line);
    }
    EXPECT_EQ(CodeTextLayout::shownText(shown), shown);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CodeTextLayoutCut,
                         testing::Values(CutCase{"Short", 80, false},
                                         CutCase{"AtTheBound", CodeTextLayout::maxLineLength, false},
                                         CutCase{"JustPastIt", CodeTextLayout::maxLineLength + 1, true},
                                         CutCase{"Megabytes", 3'000'000, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A line of millions of characters (a minified bundle) is measured and drawn as its shown start:
// laying all of it out held the window for many seconds on every paint.
TEST(CodeTextLayout, MeasuresAndDrawsALongLineOnlyAsFarAsItIsShown)
{
    const CodeTextLayout code(codeFont());
    QString line;
    for (int n = 0; line.size() < 300'000; ++n)
        line += u"var v"_s + QString::number(n) + u"=f(a,\"s\");"_s;
    const QString shown = line.first(CodeTextLayout::maxLineLength) + CodeTextLayout::cutMark;
    const qreal width = 60 * code.advance();
    EXPECT_EQ(code.lineCount(line, width), code.lineCount(shown, width));
    EXPECT_EQ(code.lineCount(line, width), laidOutLines(shown, code.font(), width, 0, 4 * code.advance()));

    // Tall enough for all of the shown part, mark included: the same picture either way.
    const int height = code.height(shown, width) + 20;
    auto picture = [&](const QString &text) {
        QImage image(int(width) + 20, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        code.draw(painter, QPointF(10, 10), width, 0, text, {}, Qt::black, height);
        return image;
    };
    const QImage drawn = picture(line);
    EXPECT_EQ(drawn, picture(shown));
    EXPECT_NE(drawn, picture(line.first(CodeTextLayout::maxLineLength))) << "the mark is drawn";
}
