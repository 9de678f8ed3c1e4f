/*
 * Checks how ConflictParser cuts text with git conflict markers into clean and conflicting hunks,
 * and how it puts them together again under line-by-line decisions. Two tables drive this: one
 * compares parsed hunks, the other parses a text and composes it with given decisions. Decisions
 * are looked up by hunk id, so the composing half relies on the numbering that the parsing half
 * verifies. A separate test makes sure that composing again keeps the same buffer.
 */
#include "ViewModels/ConflictParser.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Kept outside the unnamed namespace so that GoogleTest can find it through ConflictHunk. A hunk
// prints for example as "#1 conflict ours [b] theirs [c] base none"; an empty base prints as [],
// which keeps it apart from a missing one.
void PrintTo(const ConflictHunk &hunk, std::ostream *os)
{
    const auto list = [](const QStringList &lines) {
        return QString(u"["_s + lines.join(u"|"_s) + u"]"_s).toStdString();
    };
    *os << "#" << hunk.id << " ";
    if (const auto *clean = hunk.kind.clean()) {
        *os << "clean " << list(clean->lines);
        return;
    }
    // A hunk is either clean or a conflict, so after the return above the pointer can be
    // dereferenced.
    const auto &conflict = *hunk.kind.conflict();
    *os << "conflict ours " << list(conflict.ours) << " theirs " << list(conflict.theirs) << " base "
        << (conflict.base ? list(*conflict.base) : std::string("none"));
}

namespace {

ConflictHunk clean(qint64 id, QStringList lines)
{
    return ConflictHunk{id, ConflictHunkKind::Clean{std::move(lines)}};
}

// Leaving base out means the block had no base section. An empty QStringList means the section was
// there without lines, and the two do not compare equal.
ConflictHunk conflict(qint64 id, QStringList ours, QStringList theirs,
                      std::optional<QStringList> base = std::nullopt)
{
    return ConflictHunk{id, ConflictHunkKind::Conflict{std::move(ours), std::move(theirs), std::move(base)}};
}

struct ParseCase
{
    const char *name;
    QString text;
    QList<ConflictHunk> hunks;
};

// Lets GoogleTest print the row's name instead of the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const ParseCase &c)
{
    return os << c.name;
}

class ConflictParse : public testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(ConflictParse, CutsTheTextIntoHunks)
{
    const QList<ConflictHunk> hunks = ConflictParser::parse(GetParam().text);

    EXPECT_EQ(hunks, GetParam().hunks);
    // What every caller relies on: ids without gaps, no empty clean run, no two clean runs in a row.
    for (qsizetype i = 0; i < hunks.size(); ++i) {
        // Ids equal positions in the list, which lets a decision be keyed by a hunk's place in the
        // text.
        EXPECT_EQ(hunks[i].id, i);
        if (const auto *run = hunks[i].kind.clean()) {
            EXPECT_FALSE(run->lines.isEmpty()) << "hunk " << i;
            if (i > 0) {
                // A clean run after another clean run should have been one hunk. The first hunk
                // has no predecessor, hence the check on i.
                EXPECT_TRUE(hunks[i - 1].isConflict()) << "hunk " << i;
            }
        }
    }
}

// Text is split at line feeds, so "\n" gives two empty lines and a final line feed leaves an empty
// last line, while empty text gives no hunks. A marker has to start its line and have at least
// seven symbols: ten still open a block, six or an indented one are text. Split and base markers
// count only inside a block, and an opening marker inside one is content. A repeated base marker
// discards the base lines collected so far. Text that ends inside a block still yields a conflict.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConflictParse,
    testing::Values(
        ParseCase{"Empty", u""_s, {}},
        ParseCase{"OneLineFeed", u"\n"_s, {clean(0, {u""_s, u""_s})}},
        ParseCase{"NoBlocks", u"a\nb"_s, {clean(0, {u"a"_s, u"b"_s})}},
        ParseCase{"LabelledBlockBetweenCleanRuns",
                  u"a\n<<<<<<< HEAD\nb\n=======\nc\n>>>>>>> topic\nd\n"_s,
                  {clean(0, {u"a"_s}), conflict(1, {u"b"_s}, {u"c"_s}), clean(2, {u"d"_s, u""_s})}},
        ParseCase{"CarriageReturnsStayInTheLines",
                  u"a\r\n<<<<<<< L\r\nb\r\n=======\r\nc\r\n>>>>>>> R\r\n"_s,
                  {clean(0, {u"a\r"_s}), conflict(1, {u"b\r"_s}, {u"c\r"_s}), clean(2, {u""_s})}},
        ParseCase{"BaseSection", u"<<<<<<< L\nx\n||||||| B\ny\n=======\nz\n>>>>>>> R"_s,
                  {conflict(0, {u"x"_s}, {u"z"_s}, QStringList{u"y"_s})}},
        ParseCase{"EmptyBaseIsNotNoBase", u"<<<<<<<\n|||||||\n=======\n>>>>>>>"_s,
                  {conflict(0, {}, {}, QStringList{})}},
        ParseCase{"SecondBaseMarkerDropsEarlierBaseLines",
                  u"<<<<<<<\nx\n|||||||\ny1\n|||||||\ny2\n=======\nz\n>>>>>>>"_s,
                  {conflict(0, {u"x"_s}, {u"z"_s}, QStringList{u"y2"_s})}},
        ParseCase{"BaseMarkerAfterSplitStartsAFreshBase",
                  u"<<<<<<<\nx\n|||||||\ny\n=======\nz\n|||||||\nw\n>>>>>>>"_s,
                  {conflict(0, {u"x"_s}, {u"z"_s}, QStringList{u"w"_s})}},
        ParseCase{"AdjacentBlocks", u"<<<<<<<\na\n=======\nb\n>>>>>>>\n<<<<<<<\nc\n=======\nd\n>>>>>>>\ne"_s,
                  {conflict(0, {u"a"_s}, {u"b"_s}), conflict(1, {u"c"_s}, {u"d"_s}), clean(2, {u"e"_s})}},
        ParseCase{"IndentedMarkerIsClean", u"  <<<<<<< x\na"_s, {clean(0, {u"  <<<<<<< x"_s, u"a"_s})}},
        ParseCase{"TenSymbolsOpen", u"<<<<<<<<<<\na\n=======\nb\n>>>>>>>"_s, {conflict(0, {u"a"_s}, {u"b"_s})}},
        ParseCase{"OpenMarkerInsideABlockIsContent", u"<<<<<<<\n<<<<<<< inner\n=======\nb\n>>>>>>>\n>>>>>>> late"_s,
                  {conflict(0, {u"<<<<<<< inner"_s}, {u"b"_s}), clean(1, {u">>>>>>> late"_s})}},
        ParseCase{"HeadingUnderlineOutsideABlockIsClean", u"Title\n=======\n|||||||\n"_s,
                  {clean(0, {u"Title"_s, u"======="_s, u"|||||||"_s, u""_s})}},
        ParseCase{"TextEndingInsideABlock", u"a\n<<<<<<<\nx\n=======\ny"_s,
                  {clean(0, {u"a"_s}), conflict(1, {u"x"_s}, {u"y"_s})}},
        ParseCase{"LastLineOpensAnEmptyBlock", u"a\n<<<<<<<"_s, {clean(0, {u"a"_s}), conflict(1, {}, {})}},
        ParseCase{"SixSymbolsAreText", u"<<<<<<\n======"_s, {clean(0, {u"<<<<<<"_s, u"======"_s})}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

namespace {

// Parses into clean 0, conflict 1 and clean 2, so decisions for this text use id 1. The last hunk
// holds "d" and an empty line, which brings back the final line feed.
const QString example = u"a\n<<<<<<< HEAD\nb\n=======\nc\n>>>>>>> topic\nd\n"_s;

struct ComposeCase
{
    const char *name;
    QString text;
    // Maps a hunk id to two lists of flags, first for our lines and then for theirs, with one flag
    // per line.
    ConflictDecisions decisions;
    QString composed;
};

std::ostream &operator<<(std::ostream &os, const ComposeCase &c)
{
    return os << c.name;
}

class ConflictCompose : public testing::TestWithParam<ComposeCase>
{
};

} // namespace

TEST_P(ConflictCompose, BuildsTheMergedText)
{
    const QList<ConflictHunk> hunks = ConflictParser::parse(GetParam().text);
    EXPECT_EQ(ConflictParser::compose(hunks, GetParam().decisions), GetParam().composed);
    // Over a buffer that still holds an earlier, longer text nothing of it may remain.
    QString reused = u"stale text from an earlier composition\nthat is longer than any result"_s;
    // The buffer starts out longer than any expected text, so a version that overwrote without
    // cutting the rest off would fail here.
    ConflictParser::composeInto(hunks, GetParam().decisions, reused);
    EXPECT_EQ(reused, GetParam().composed);
}

TEST(ConflictComposeInto, RecomposingReusesTheBuffer)
{
    const QList<ConflictHunk> hunks = ConflictParser::parse(example);
    QString text;
    // Taking both sides gives "a\nb\nc\nd\n", 8 characters. The second result has 6, so it fits
    // into the buffer that is already there.
    ConflictParser::composeInto(hunks, {{1, {{true}, {true}}}}, text);
    // constData() does not detach the string. Keeping a copy of text here would share its data and
    // force a new buffer on the next write.
    const QChar *buffer = text.constData();
    ConflictParser::composeInto(hunks, {{1, {{false}, {true}}}}, text);
    EXPECT_EQ(text, u"a\nc\nd\n"_s);
    // An equal address shows that the second composition wrote into the existing memory.
    EXPECT_EQ(text.constData(), buffer);
}

// Without a decision a conflict yields our lines. With one, a line is kept only if its flag is
// true, and ours come before theirs. Missing flags count as false: {true} for b1 and b2 keeps just
// b1. Surplus flags are ignored: {false, true, true} for the single line b drops it. Decisions for
// clean hunks or unknown ids change nothing. Lines are joined with line feeds across hunks, so a
// result ends with one only if its last line is empty.
INSTANTIATE_TEST_SUITE_P(
    Decisions, ConflictCompose,
    testing::Values(
        ComposeCase{"NoDecisionKeepsOurs", example, {}, u"a\nb\nd\n"_s},
        ComposeCase{"TheirsOnly", example, {{1, {{false}, {true}}}}, u"a\nc\nd\n"_s},
        ComposeCase{"BothOursFirst", example, {{1, {{true}, {true}}}}, u"a\nb\nc\nd\n"_s},
        ComposeCase{"Neither", example, {{1, {{false}, {false}}}}, u"a\nd\n"_s},
        ComposeCase{"DecisionOnACleanHunkIsIgnored", example, {{0, {{false}, {true}}}}, u"a\nb\nd\n"_s},
        ComposeCase{"DecisionOnAnUnknownIdIsIgnored", example, {{7, {{false}, {true}}}}, u"a\nb\nd\n"_s},
        ComposeCase{"MissingFlagsLeaveLinesOut", u"<<<<<<<\nb1\nb2\n=======\nc1\nc2\n>>>>>>>"_s,
                    {{0, {{true}, {}}}}, u"b1"_s},
        ComposeCase{"ExtraFlagsAreIgnored", u"<<<<<<<\nb\n=======\nc\n>>>>>>>"_s,
                    {{0, {{false, true, true}, {true, true}}}}, u"c"_s},
        ComposeCase{"BaseIsNeverOutput", u"<<<<<<< L\nx\n||||||| B\ny\n=======\nz\n>>>>>>> R"_s,
                    {{0, {{true}, {true}}}}, u"x\nz"_s},
        ComposeCase{"Empty", u""_s, {}, u""_s},
        ComposeCase{"OneLineFeed", u"\n"_s, {}, u"\n"_s},
        ComposeCase{"CleanTextComesBackUnchanged", u"x\r\n\ny\n\n"_s, {}, u"x\r\n\ny\n\n"_s},
        ComposeCase{"CarriageReturnsKept", u"a\r\n<<<<<<< L\r\nb\r\n=======\r\nc\r\n>>>>>>> R\r\n"_s, {},
                    u"a\r\nb\r\n"_s},
        ComposeCase{"EverythingLeftOut", u"<<<<<<<\nb\n=======\nc\n>>>>>>>"_s, {{0, {{false}, {false}}}},
                    u""_s}),
    [](const testing::TestParamInfo<ComposeCase> &info) { return std::string(info.param.name); });
