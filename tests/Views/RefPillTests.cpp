/*
 * Checks how the refs on a commit become coloured pills, how their names are shortened, how wide
 * they are, which of them fit in a cell and how they look when painted. makeRefPills turns refs
 * into an ordered list of pills, pillDisplayText shortens a name, and the painter measures, fits
 * and draws that list. The text tests compare plain values; the width tests recompute the expected
 * sizes from font metrics; the drawing tests paint into a small image and read single pixels.
 * Opacity ties these steps together: 1 marks the commit's own ref, a value between 0 and 1 an
 * inherited one, and 0 or less a pill that is not drawn. The pixel positions in the tests follow
 * from the same margins and padding that the width tests check.
 */
#include "Models/AppearancePalettes.h"
#include "Models/ColorContrast.h"
#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"
#include "Views/Graph/RefPill.h"
#include "Views/Graph/RefPillDelegate.h"
#include "Views/Graph/RefPillPainter.h"
#include "support/QtPrinters.h"

#include "GraphSampleRows.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace GraphSampleRows;

// gtest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of RefPill.
// Colours print with their alpha, so two that differ only there can be told apart in a failure.
void PrintTo(const RefPill &pill, std::ostream *os)
{
    *os << '{' << pill.text.toStdString() << ' ' << pill.backgroundColor.name(QColor::HexArgb).toStdString()
        << (pill.isOutline ? " outline" : "") << " opacity " << pill.opacity << '}';
}

void PrintTo(const PillDisplayText &display, std::ostream *os)
{
    *os << '"' << display.text.toStdString() << "\" dimmed " << display.dimmedLength;
}

namespace {

// The default tokens stand for the dark palette here. Expected colours are read from them instead
// of being written out, so a change to the palette does not break these tests.
const ThemeTokens &dark() { return ThemeTokens::defaultTokens(); }
// Branches, local and remote alike, take the second lane colour. at() needs at least two lanes,
// which the default tokens must therefore have.
QColor branch() { return dark().lanes.at(1); }
QColor tagColor() { return dark().mod; }
// HEAD is the outlined pill in the accent colour at full opacity, and the expected lists put it
// first on a head row.
RefPill head() { return RefPill{u"HEAD"_s, dark().accent, true, 1}; }
RefPill filled(const QString &text, const QColor &color, double opacity = 1)
{
    return RefPill{text, color, false, opacity};
}

// Opacities are keyed by kind and name, as in localBranch:main, and a ref without an entry counts
// as 1. The expected list is in display order, so a wrong order fails as well as a wrong colour.
struct PillsCase
{
    const char *name;
    QList<GraphRef> refs;
    bool isHead;
    QHash<QString, double> opacities;
    QList<RefPill> expected;
};

void PrintTo(const PillsCase &c, std::ostream *os) { *os << c.name; }

class MakeRefPills : public testing::TestWithParam<PillsCase> {};

TEST_P(MakeRefPills, RanksHidesTwinsAndColours)
{
    const PillsCase &c = GetParam();
    EXPECT_EQ(makeRefPills(c.refs, c.isHead, c.opacities, dark()), c.expected);
}

// HEAD ignores an opacity entry of its own. Next come main or master, other local branches,
// remotes and tags, with the given order kept inside a rank. A remote gives way to a local branch
// of the same name after its first slash, so upstream/fix/a is hidden by fix/a, but a tag named
// feature does not hide origin/feature. The plain key main matches nothing, so the tag main stays
// at 1 and leads the local main at 0.3. A pill with opacity 0 stays in the list.
INSTANTIATE_TEST_SUITE_P(
    Rows, MakeRefPills,
    testing::Values(
        PillsCase{"NothingOnTheRow", {}, false, {}, {}},
        PillsCase{"HeadAlone", {}, true, {{u"HEAD"_s, 0.2}}, {head()}},
        PillsCase{"HeadRowWithTwin",
                  {local(u"develop"_s), local(u"main"_s, true), remote(u"origin/main"_s), tag(u"release-1"_s)},
                  true,
                  {},
                  {head(), filled(u"main"_s, branch()), filled(u"develop"_s, branch()),
                   filled(u"release-1"_s, tagColor())}},
        PillsCase{"RanksIgnoreCurrentAndKeepOrderWithinARank",
                  {tag(u"v2"_s), remote(u"origin/main"_s), local(u"feature"_s, true), tag(u"v1"_s),
                   local(u"topic"_s), local(u"master"_s)},
                  false,
                  {},
                  {filled(u"master"_s, branch()), filled(u"feature"_s, branch()), filled(u"topic"_s, branch()),
                   filled(u"origin/main"_s, branch()), filled(u"v2"_s, tagColor()), filled(u"v1"_s, tagColor())}},
        PillsCase{"MainAndMasterKeepDecorationOrder",
                  {local(u"master"_s), local(u"x"_s), local(u"main"_s)},
                  false,
                  {},
                  {filled(u"master"_s, branch()), filled(u"main"_s, branch()), filled(u"x"_s, branch())}},
        PillsCase{"OnlyLocalBranchesHideRemoteTwins",
                  {remote(u"upstream/fix/a"_s), local(u"fix/a"_s), tag(u"feature"_s), remote(u"origin/feature"_s),
                   remote(u"origin/"_s), local(u"origin/"_s)},
                  false,
                  {},
                  {filled(u"fix/a"_s, branch()), filled(u"origin/"_s, branch()),
                   filled(u"origin/feature"_s, branch()), filled(u"feature"_s, tagColor())}},
        PillsCase{"OpacitiesByIdentityText",
                  {local(u"main"_s), remote(u"origin/x"_s), tag(u"v1"_s), tag(u"main"_s)},
                  true,
                  {{u"localBranch:main"_s, 0.3}, {u"remoteBranch:origin/x"_s, 0.0}, {u"tag:v1"_s, 0.6},
                   {u"main"_s, 0.1}},
                  {head(), filled(u"main"_s, tagColor()), filled(u"main"_s, branch(), 0.3),
                   filled(u"origin/x"_s, branch(), 0.0), filled(u"v1"_s, tagColor(), 0.6)}},
        // The commit's own refs lead; the faded ones inherited from descendants follow.
        PillsCase{"OwnRefsBeforeInheritedOnes",
                  {local(u"main"_s), local(u"feature"_s), remote(u"origin/topic"_s), tag(u"v1"_s)},
                  false,
                  {{u"localBranch:main"_s, 0.9}, {u"localBranch:feature"_s, 0.8}},
                  {filled(u"origin/topic"_s, branch()), filled(u"v1"_s, tagColor()),
                   filled(u"main"_s, branch(), 0.9), filled(u"feature"_s, branch(), 0.8)}},
        // Local main has moved on: origin/main still marks this commit.
        PillsCase{"RemoteStaysWhenItsLocalBranchIsAhead",
                  {local(u"main"_s), remote(u"origin/main"_s)},
                  false,
                  {{u"localBranch:main"_s, 0.9}},
                  {filled(u"origin/main"_s, branch()), filled(u"main"_s, branch(), 0.9)}},
        PillsCase{"TwinsFadedInTogetherShowOnce",
                  {local(u"main"_s), remote(u"origin/main"_s)},
                  false,
                  {{u"localBranch:main"_s, 0.8}, {u"remoteBranch:origin/main"_s, 0.8}},
                  {filled(u"main"_s, branch(), 0.8)}},
        PillsCase{"InheritedRemoteStaysBesideItsOwnLocalTwin",
                  {remote(u"origin/main"_s), local(u"main"_s)},
                  false,
                  {{u"remoteBranch:origin/main"_s, 0.9}},
                  {filled(u"main"_s, branch()), filled(u"origin/main"_s, branch(), 0.9)}}),
    [](const testing::TestParamInfo<PillsCase> &info) { return std::string(info.param.name); });

TEST(MakeRefPillsPalette, ShortPalettesGiveBranchesTheDefaultSecondLane)
{
    // Neither an empty palette nor one with a single lane has a second lane. The branch then takes
    // the default one, not the single lane given, while the tag still uses the mod colour of the
    // palette passed in.
    for (const QList<QColor> &lanes : {QList<QColor>{}, QList<QColor>{QColor(1, 2, 3)}}) {
        ThemeTokens tokens = dark();
        tokens.lanes = lanes;
        tokens.mod = QColor(9, 9, 9);
        const QList<RefPill> pills = makeRefPills({local(u"main"_s), tag(u"v1"_s)}, false, {}, tokens);
        ASSERT_EQ(pills.size(), 2);
        EXPECT_EQ(pills[0].backgroundColor, ThemeTokens::defaultTokens().lanes.at(1)) << lanes.size();
        EXPECT_EQ(pills[1].backgroundColor, QColor(9, 9, 9));
    }
}

// The maximum applies to the part after the last slash, or to the whole text if there is none. The
// dimmed length covers the prefix with its slash, so origin/feature gives 7.
struct DisplayCase
{
    const char *name;
    QString text;
    int maxLength;
    PillDisplayText expected;
};

void PrintTo(const DisplayCase &c, std::ostream *os) { *os << c.name; }

class PillText : public testing::TestWithParam<DisplayCase> {};

TEST_P(PillText, ShortensTheNameAfterTheLastSlash)
{
    const DisplayCase &c = GetParam();
    EXPECT_EQ(pillDisplayText(c.text, c.maxLength), c.expected);
}

// 👍🏽 is a thumb and a skin-tone modifier: four UTF-16 units, one character as the user sees it.
const QString thumb = u"👍🏽"_s;

// After a slash a long name keeps its start and its end: with 10 allowed that is five characters,
// the ellipsis and four more, so ui-rework-login becomes ui-re…ogin. Without a slash the first ten
// are kept and the ellipsis is added, giving eleven. With 1 allowed only the ellipsis and the last
// character are left. The emoji and accent cases make sure that no visible character is cut in
// half.
INSTANTIATE_TEST_SUITE_P(
    Rows, PillText,
    testing::Values(
        DisplayCase{"LongBranchName", u"feature/ui-rework-login"_s, 10, {u"feature/ui-re…ogin"_s, 8}},
        DisplayCase{"TwelveWithoutSlash", u"release-2024"_s, 10, {u"release-20…"_s, 0}},
        DisplayCase{"TenWithoutSlash", u"release-20"_s, 10, {u"release-20"_s, 0}},
        DisplayCase{"RemoteKeepsShortName", u"origin/feature"_s, 10, {u"origin/feature"_s, 7}},
        DisplayCase{"NameOfExactlyTen", u"a/abcdefghij"_s, 10, {u"a/abcdefghij"_s, 2}},
        DisplayCase{"NameOfEleven", u"a/abcdefghijk"_s, 10, {u"a/abcde…hijk"_s, 2}},
        DisplayCase{"LastSlashSplits", u"origin/team/a-long-topic"_s, 10, {u"origin/team/a-lon…opic"_s, 12}},
        DisplayCase{"TrailingSlash", u"odd/"_s, 10, {u"odd/"_s, 4}},
        DisplayCase{"Head", u"HEAD"_s, 10, {u"HEAD"_s, 0}},
        DisplayCase{"TenEmojiFit", u"team/"_s + thumb.repeated(10), 10, {u"team/"_s + thumb.repeated(10), 5}},
        DisplayCase{"ElevenEmojiShorten", u"team/"_s + thumb.repeated(11), 10,
                    {u"team/"_s + thumb.repeated(5) + u"…"_s + thumb.repeated(4), 5}},
        DisplayCase{"TwelveEmojiWithoutSlash", thumb.repeated(12), 10, {thumb.repeated(10) + u"…"_s, 0}},
        DisplayCase{"CombiningAccentCountsOnce", u"e\u0301"_s.repeated(10), 10, {u"e\u0301"_s.repeated(10), 0}},
        DisplayCase{"SmallMaximumKeepsOneAtTheEnd", u"x/abcdef"_s, 1, {u"x/…f"_s, 2}}),
    [](const testing::TestParamInfo<DisplayCase> &info) { return std::string(info.param.name); });

// The metrics and the painter share one font, declared first because both are built from it. The
// size is set in pixels, so the widths do not depend on the screen's resolution.
class PillWidth : public testing::Test
{
protected:
    QFont font = [] {
        QFont f(u"DejaVu Sans"_s);
        f.setPixelSize(13);
        return f;
    }();
    QFontMetricsF metrics{font};
    RefPillPainter painter{font};

    qreal advance(const QString &text) { return metrics.horizontalAdvance(text); }
};

TEST_F(PillWidth, CountsShownPillsOnlyWithPaddingSpacingAndMargins)
{
    EXPECT_EQ(painter.width({}), 0);
    // Zero and negative opacity both count as hidden. An empty list is 0 wide, but a list of only
    // hidden pills still has the left margin of 4.
    EXPECT_EQ(painter.width({filled(u"gone"_s, branch(), 0), filled(u"x"_s, branch(), -1)}), 4);

    const QList<RefPill> pills = {head(), filled(u"hidden"_s, branch(), 0),
                                  filled(u"feature/ui-rework-login"_s, branch(), 0.5)};
    // Each shown pill adds its text plus 16: 6 of padding on both sides and a gap of 4 after the
    // box. The long name is measured as shortened, and half opacity does not make it narrower.
    const qreal expected = 4 + (advance(u"HEAD"_s) + 16) + (advance(u"feature/ui-re…ogin"_s) + 16);
    EXPECT_NEAR(painter.width(pills), expected, 1e-9);
}

TEST_F(PillWidth, FollowsAnotherFont)
{
    const QList<RefPill> pills = {filled(u"main"_s, branch())};
    // The width is taken once before the font changes, so a measurement kept from the old font
    // would show up as a failure in the next check.
    const qreal before = painter.width(pills);
    QFont larger = font;
    larger.setPixelSize(26);
    painter.setFont(larger);
    // For a single pill, 20 is the left margin of 4 plus the 16 that each pill adds to its text.
    EXPECT_NEAR(painter.width(pills), QFontMetricsF(larger).horizontalAdvance(u"main"_s) + 20, 1e-9);
    EXPECT_GT(painter.width(pills), before);
}

TEST_F(PillWidth, PillsThatFitAreKeptWholeWithoutHiddenOnes)
{
    const QList<RefPill> pills = {head(), filled(u"gone"_s, branch(), 0), filled(u"main"_s, branch())};
    // Starts with a stale entry to show that fitted() empties the list it is given instead of
    // adding to it.
    QStringList rest{u"stale"_s};
    // A width exactly equal to the need counts as fitting. The hidden pill is taken out without
    // being reported as left over, as it would not have been drawn anyway.
    EXPECT_EQ(painter.fitted(pills, painter.width(pills), dark(), &rest),
              (QList<RefPill>{head(), filled(u"main"_s, branch())}));
    EXPECT_TRUE(rest.isEmpty());
}

struct FitCase
{
    const char *name;
    // How many of the pills, with a "+N" pill after them, the width is made for.
    int room;
    QStringList shown;
    QStringList rest;
};

void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }

// Four pills of mixed width and colour. The last one is inherited, so it is also the first to give
// way.
class PillFit : public PillWidth, public testing::WithParamInterface<FitCase>
{
protected:
    const QList<RefPill> pills = {filled(u"v1.0"_s, tagColor()), filled(u"origin/main"_s, branch()),
                                  filled(u"release"_s, tagColor()), filled(u"main"_s, branch(), 0.9)};

    // Builds the row that should result and measures it: with one pill kept that is v1.0 followed
    // by +3. The width under test thus follows the font and needs no number of its own.
    qreal widthOf(int kept)
    {
        QList<RefPill> front = pills.mid(0, kept);
        front.append(filled(u"+"_s + QString::number(pills.size() - kept), dark().fg2));
        return painter.width(front);
    }
};

// Pills that do not fit give way, from the end, to a "+N" pill that stands for them.
TEST_P(PillFit, LeavesOutTheLastPillsBehindACountPill)
{
    const FitCase &c = GetParam();
    QStringList rest;
    // The extra half pixel keeps rounding in the sums from pushing out a pill that should just
    // fit.
    const QList<RefPill> shown = painter.fitted(pills, widthOf(c.room) + 0.5, dark(), &rest);
    QStringList texts;
    for (const RefPill &pill : shown)
        texts.append(pill.text);
    EXPECT_EQ(texts, c.shown);
    EXPECT_EQ(rest, c.rest);
    // The count pill is filled, drawn at full opacity and in the fg2 colour, which sets it apart
    // from branches and tags.
    EXPECT_EQ(shown.last(), filled(c.shown.last(), dark().fg2));
}

// Room for three pills and +1 is still too little for all four, because main is wider than +1.
// With room for none, the count stands alone and the rest names all four in their display order.
INSTANTIATE_TEST_SUITE_P(
    Widths, PillFit,
    testing::Values(FitCase{"AllButTheLast", 3, {u"v1.0"_s, u"origin/main"_s, u"release"_s, u"+1"_s}, {u"main"_s}},
                    FitCase{"OneAndACount", 1, {u"v1.0"_s, u"+3"_s}, {u"origin/main"_s, u"release"_s, u"main"_s}},
                    FitCase{"OnlyTheCount", 0, {u"+4"_s}, {u"v1.0"_s, u"origin/main"_s, u"release"_s, u"main"_s}}),
    [](const testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

// The delegate's "+N" stands for the refs a narrow cell leaves out, named in its tooltip; the
// commit's own refs come first and are the last to go.
TEST(RefPillDelegateFit, NamesTheRefsANarrowCellLeavesOut)
{
    QStandardItemModel model(1, 6);
    CommitRow commit;
    commit.hash = u"abc"_s;
    // The local main is inherited at 0.9 while origin/main is the commit's own, so the two are not
    // merged and three pills remain.
    setRow(model, 0, commit,
           RowRefs{{local(u"main"_s), tag(u"v1.0"_s), remote(u"origin/main"_s)}, false, {{u"localBranch:main"_s, 0.9}}});
    RefPillDelegate delegate;
    // The refs are read from column 1 of the row.
    const QModelIndex index = model.index(0, 1);
    EXPECT_TRUE(delegate.leftOutRefs(index, delegate.contentWidth(index)).isEmpty());
    // A width of 1 cannot hold even the count, and the result still names all three refs: the
    // commit's own first, the inherited one last.
    EXPECT_EQ(delegate.leftOutRefs(index, 1), (QStringList{u"origin/main"_s, u"v1.0"_s, u"main"_s}));
    // One pixel short of the full width, at least one pill has to go. How many depends on the
    // width of the count pill, so the test only requires that main is among them and that
    // origin/main stays.
    const QStringList rest = delegate.leftOutRefs(index, delegate.contentWidth(index) - 1);
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.last(), u"main"_s) << "the inherited pill goes first";
    EXPECT_FALSE(rest.contains(u"origin/main"_s));
}

// How far a pixel is from a colour, as the largest channel difference.
int distance(QRgb pixel, const QColor &color)
{
    // Takes the largest difference, not the sum, so a limit of 3 means that no channel is more
    // than three 8-bit steps off. Alpha is not compared.
    return std::max({std::abs(qRed(pixel) - color.red()), std::abs(qGreen(pixel) - color.green()),
                     std::abs(qBlue(pixel) - color.blue())});
}

QColor over(const QColor &background, const QColor &color, double alpha)
{
    return QColor::fromRgbF(float(background.redF() * (1 - alpha) + color.redF() * alpha),
                            float(background.greenF() * (1 - alpha) + color.greenF() * alpha),
                            float(background.blueF() * (1 - alpha) + color.blueF() * alpha));
}

// The row is 24 high and the boxes are 16 high and centred, so a box runs from y = 4 to y = 20,
// and y = 12 is its middle.
class PillDrawing : public PillWidth
{
protected:
    QImage image{300, 24, QImage::Format_ARGB32_Premultiplied};

    // Fills the image first, so each call starts from a bare background. The painter is destroyed
    // when the function returns, which ends the painting before a test reads pixels.
    void draw(const QList<RefPill> &pills, qreal offset = 0)
    {
        image.fill(dark().window);
        QPainter p(&image);
        painter.paint(p, QRectF(0, 0, 300, 24), pills, dark(), offset);
    }
};

TEST_F(PillDrawing, OutlinedHeadThenFilledPillAfterAHiddenOne)
{
    draw({head(), filled(u"gone"_s, tagColor(), 0), filled(u"main"_s, branch())});

    // HEAD's box starts at 4 and is only outlined: its inside, before the text, is background.
    EXPECT_LE(distance(image.pixel(5, 12), dark().window), 2);
    // The outline is antialiased, so its pixel need not equal the accent colour; it only has to be
    // nearer to it than to the background.
    EXPECT_LT(distance(image.pixel(4, 12), dark().accent), distance(image.pixel(4, 12), dark().window));
    EXPECT_LE(distance(image.pixel(2, 12), dark().window), 2);

    // The hidden pill takes no room: the next box starts 4 after HEAD's box.
    const qreal mainX = 4 + advance(u"HEAD"_s) + 16;
    // The box can start at a fraction of a pixel. Rounding up and going two further lands past the
    // edge but before the text, which starts 6 in.
    const int inside = int(std::ceil(mainX)) + 2;
    // A filled pill is painted with its colour at a quarter strength over the window colour.
    EXPECT_LE(distance(image.pixel(inside, 12), over(dark().window, branch(), 0.25)), 3);
    // Above and below the 16-high box: background.
    EXPECT_LE(distance(image.pixel(inside, 2), dark().window), 2);
    EXPECT_LE(distance(image.pixel(inside, 22), dark().window), 2);
}

// A pill inherited from a descendant commit, even at 0.9, is told apart from the commit's own at a
// glance: no fill, a dashed outline, fainter text.
TEST_F(PillDrawing, AnInheritedPillIsAGhostOfTheRealOne)
{
    // Both pills have the same text and colour, so any difference between them comes from the
    // opacity alone.
    draw({filled(u"feature"_s, branch()), filled(u"feature"_s, branch(), 0.9)});
    const qreal width = advance(u"feature"_s) + 12;
    const int own = 4;
    // The second box follows the left margin of 4, the first box and the gap of 4. The first
    // starts at 4, and its width is the text plus 12 of padding.
    const int inherited = int(std::ceil(4 + width + 4));
    EXPECT_LE(distance(image.pixel(own + 3, 12), over(dark().window, branch(), 0.25)), 3) << "filled";
    EXPECT_LE(distance(image.pixel(inherited + 3, 12), dark().window), 2) << "not filled";

    // The top edge of the inherited pill has gaps; the own pill's runs through.
    const auto edgeGaps = [&](int left) {
        // Walks along the top edge at y = 4 and leaves out 4 pixels at both ends, away from the
        // corners. A pixel within 8 steps of the background counts as a gap between dashes.
        int gaps = 0;
        for (int x = left + 4; x < int(left + width) - 4; ++x)
            gaps += distance(image.pixel(x, 4), dark().window) <= 8 ? 1 : 0;
        return gaps;
    };
    // A solid outline has no gap at all, and a dashed one must show more than three, so a stray
    // pixel is not taken for a dash pattern.
    EXPECT_EQ(edgeGaps(own), 0);
    EXPECT_GT(edgeGaps(inherited), 3);

    // Looks only at the text area: 6 in from the left and right and away from the top and bottom
    // edges, so the outline cannot pass for strong text.
    const auto strongest = [&](int left) {
        int best = 0;
        for (int x = left + 6; x < int(left + width) - 6; ++x)
            for (int y = 6; y < 18; ++y)
                best = std::max(best, distance(image.pixel(x, y), dark().window));
        return best;
    };
    EXPECT_LT(strongest(inherited), strongest(own) * 0.75) << "fainter text";
}

TEST_F(PillDrawing, FadedPillIsFainter)
{
    // Fainter than the ghost at 0.9: the text fades on.
    const auto strongest = [&](double opacity) {
        // Each call paints a fresh image, so the two measurements below do not affect each other.
        draw({filled(u"main"_s, branch(), opacity)});
        int best = 0;
        for (int x = 10; x < int(10 + advance(u"main"_s)); ++x)
            for (int y = 6; y < 18; ++y)
                best = std::max(best, distance(image.pixel(x, y), dark().window));
        return best;
    };
    // Both opacities are below 1, so both pills are ghosts. The one at 0.4 must be at least a
    // fifth weaker than the one at 0.9, which shows that the text follows the opacity and has more
    // than one faded level.
    EXPECT_LT(strongest(0.4), strongest(0.9) * 0.8);
    // Checks a point inside the box but before the text. It holds whichever of the two pills was
    // painted last, since neither has a fill.
    EXPECT_LE(distance(image.pixel(7, 12), dark().window), 2);
}

TEST_F(PillDrawing, PrefixIsDimmedAgainstTheName)
{
    draw({filled(u"origin/feature"_s, branch())});
    // Text strength is measured against the pill's fill and not the window colour; otherwise the
    // fill itself would count as contrast in both halves.
    const QColor fill = over(dark().window, branch(), 0.25);
    const auto strongest = [&](qreal from, qreal to) {
        int best = 0;
        for (int x = int(std::ceil(from)); x < int(to); ++x)
            for (int y = 4; y < 20; ++y)
                best = std::max(best, distance(image.pixel(x, y), fill));
        return best;
    };
    const qreal textX = 4 + 6;
    // The name starts where the prefix with its slash ends. One pixel on each side of the split is
    // skipped below, so the edge of one part does not count for the other.
    const qreal split = textX + advance(u"origin/"_s);
    const int prefix = strongest(textX, split - 1);
    const int name = strongest(split + 1, textX + advance(u"origin/feature"_s));
    // Without this lower bound, the ratio below would say little if the name itself were hardly
    // visible.
    EXPECT_GT(name, 60);
    EXPECT_LT(prefix, name * 0.65);
}

// Pairs one pill with the colour its text should show at full strength.
struct TextColourCase
{
    const char *name;
    RefPill pill;
    QColor expected;
};

void PrintTo(const TextColourCase &c, std::ostream *os) { *os << c.name; }

class PillTextColour : public PillDrawing, public testing::WithParamInterface<TextColourCase> {};

// A full block's middle is wholly covered by the glyph, so it shows the text colour unblended.
TEST_P(PillTextColour, FilledPillsTintTheirTextTowardsTheForeground)
{
    const TextColourCase &c = GetParam();
    draw({c.pill});
    // The middle of the glyph: the left margin of 4, the padding of 6 and half of the block's
    // advance, at half the row's height.
    const QPoint middle(int(4 + 6 + advance(u"\u2588"_s) / 2), 12);
    EXPECT_LE(distance(image.pixel(middle), c.expected), 3) << QColor(image.pixel(middle)).name().toStdString();
}

// Mixes 60 percent of the pill's colour with 40 percent of the foreground: a channel of 100 moves
// to 140 when the foreground has 200.
QColor towardsForeground(const QColor &base)
{
    return over(base, dark().fg, 0.4);
}

// The two filled pills expect the mixed colour, while the outlined one expects the plain accent.
INSTANTIATE_TEST_SUITE_P(
    Rows, PillTextColour,
    testing::Values(TextColourCase{"Branch", filled(u"\u2588"_s, branch()), towardsForeground(branch())},
                    TextColourCase{"Tag", filled(u"\u2588"_s, tagColor()), towardsForeground(tagColor())},
                    TextColourCase{"OutlinedKeepsItsBase", RefPill{u"\u2588"_s, dark().accent, true, 1},
                                   dark().accent}),
    [](const testing::TestParamInfo<TextColourCase> &info) { return std::string(info.param.name); });

// On the selected row a faded pill still reads: its text, and its dimmed prefix, reach 3:1
// against the selection colour, in every theme, light and dark.
TEST_F(PillDrawing, FadedPillsStayReadableOnTheSelection)
{
    // "█/█": the first block is the dimmed prefix, the last the name; a block's middle shows the
    // pen unblended.
    const QString text = u"\u2588/\u2588"_s;
    // Text starts after the margin of 4 and the padding of 6. The two sample points below are the
    // middles of the first block and of the one after the slash.
    const qreal textX = 4 + 6;
    const QPoint prefixMiddle(int(textX + advance(u"\u2588"_s) / 2), 12);
    const QPoint nameMiddle(int(textX + advance(u"\u2588/"_s) + advance(u"\u2588"_s) / 2), 12);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        // The selection colour belongs to the scheme and not to the theme, so each theme is tried
        // against the same two selections.
        const QColor selection = AppearancePalettes::forScheme(scheme).color(QPalette::Highlight);
        for (const TovikTheme &theme : TovikTheme::catalogue()) {
            const ThemeTokens &tokens = scheme == ColorScheme::dark ? theme.palette.dark : theme.palette.light;
            // Covers a commit's own pill and two inherited ones, the last so faint that plain
            // fading would come close to the selection colour.
            for (const double opacity : {1.0, 0.5, 0.1}) {
                for (const RefPill &pill : {RefPill{text, tokens.lanes.value(1), false, opacity},
                                            RefPill{text, tokens.mod, false, opacity},
                                            RefPill{text, tokens.accent, true, opacity}}) {
                    // The image is filled with the selection colour, so translucent parts blend
                    // with the same colour that the contrast is measured against.
                    image.fill(selection);
                    {
                        // The inner block ends the painter before the pixels below are read. The
                        // selection is also passed to paint(), which is how the painter knows the
                        // background its text has to stand out from.
                        QPainter p(&image);
                        painter.paint(p, QRectF(0, 0, 300, 24), {pill}, tokens, 0, selection);
                    }
                    // Names the theme, scheme, opacity and colour, because a bare ratio would not
                    // tell which of the many combinations failed.
                    const std::string where = theme.id.toStdString() + (scheme == ColorScheme::dark ? " dark" : " light") +
                                              " opacity " + std::to_string(opacity) + " " +
                                              pill.backgroundColor.name().toStdString();
                    // The name and the dimmed prefix are checked separately: the prefix is the
                    // weaker of the two and could drop below 3:1 alone.
                    EXPECT_GE(ColorContrast::ratio(image.pixel(nameMiddle), selection), 3.0) << where;
                    EXPECT_GE(ColorContrast::ratio(image.pixel(prefixMiddle), selection), 3.0) << where << " prefix";
                }
            }
        }
    }
}

TEST_F(PillDrawing, OffsetMovesTheRowLeftAndClipsToTheCell)
{
    // An offset of 3 moves the box's left edge from 4 to 1, so x = 4 is now inside the fill and no
    // longer on the edge.
    draw({filled(u"main"_s, branch())}, 3);
    EXPECT_LE(distance(image.pixel(4, 12), over(dark().window, branch(), 0.25)), 3);

    // The image still holds the pill from the first half of the test, so it is cleared before the
    // clipping check.
    image.fill(dark().window);
    QPainter p(&image);
    // The cell covers x = 100 to 149, and the pill is wider than that even after shortening, so it
    // would run past the right edge if it were not clipped.
    painter.paint(p, QRectF(100, 0, 50, 24), {filled(u"a-long-branch"_s, branch())}, dark(), 0);
    // This painter stays in scope until the end of the test, so it is ended by hand before pixels
    // are read.
    p.end();
    for (int x : {99, 150, 160})
        EXPECT_LE(distance(image.pixel(x, 12), dark().window), 0) << x;
    // 106 is the cell's left edge plus the margin of 4 and 2 more, which shows that the pill is
    // placed relative to the cell and really was drawn.
    EXPECT_LE(distance(image.pixel(106, 12), over(dark().window, branch(), 0.25)), 3);
}

} // namespace
