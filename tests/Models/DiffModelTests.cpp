/*
 * Covers the diff enumerations and DiffContext. Table rows drive the text conversions: an accepted
 * text must convert back to itself, and other texts must give nullopt. The DiffContext tests draw
 * on one shared list of distinct values, built anew on each call, to check equality pair by pair
 * and hashing through a QSet. A last table fixes the wording of description(), which the equality
 * test also prints when a pair fails.
 */
#include "Models/DiffContext.h"
#include "Models/DiffResult.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct StatusRow
{
    QString text;
    std::optional<DiffStatus> status;
};

class DiffStatusFromText : public testing::TestWithParam<StatusRow> {};

TEST_P(DiffStatusFromText, AcceptsOnlyAnExactLetter)
{
    EXPECT_EQ(diffStatusFromRawValue(GetParam().text), GetParam().status);
    // Rejected rows hold no status, and dereferencing an empty optional is undefined, so only
    // accepted rows are written back to text.
    if (GetParam().status) {
        EXPECT_EQ(rawValue(*GetParam().status), GetParam().text);
    }
}

// Git adds a similarity score to renames, as in R100. The conversion takes the bare letter only,
// so a caller has to cut the score off first.
INSTANTIATE_TEST_SUITE_P(Rows, DiffStatusFromText, testing::Values(
    StatusRow{u"A"_s, DiffStatus::added},
    StatusRow{u"C"_s, DiffStatus::copied},
    StatusRow{u"D"_s, DiffStatus::deleted},
    StatusRow{u"M"_s, DiffStatus::modified},
    StatusRow{u"R"_s, DiffStatus::renamed},
    StatusRow{u"T"_s, DiffStatus::typeChanged},
    StatusRow{u"U"_s, DiffStatus::unmerged},
    StatusRow{u"X"_s, std::nullopt},
    StatusRow{u""_s, std::nullopt},
    StatusRow{u"MM"_s, std::nullopt},
    StatusRow{u"m"_s, std::nullopt},
    StatusRow{u"R100"_s, std::nullopt}));

struct LineTypeRow
{
    QString text;
    std::optional<DiffLineType> type;
};

class DiffLineTypeFromText : public testing::TestWithParam<LineTypeRow> {};

TEST_P(DiffLineTypeFromText, AcceptsOnlyAnExactSymbol)
{
    EXPECT_EQ(diffLineTypeFromRawValue(GetParam().text), GetParam().type);
    if (GetParam().type) {
        EXPECT_EQ(rawValue(*GetParam().type), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DiffLineTypeFromText, testing::Values(
    LineTypeRow{u" "_s, DiffLineType::context},
    LineTypeRow{u"+"_s, DiffLineType::addition},
    LineTypeRow{u"-"_s, DiffLineType::deletion},
    LineTypeRow{u"\\"_s, DiffLineType::noNewlineAtEnd},
    LineTypeRow{u""_s, std::nullopt},
    LineTypeRow{u"  "_s, std::nullopt},
    LineTypeRow{u"++"_s, std::nullopt},
    LineTypeRow{u"\t"_s, std::nullopt}));

TEST(DiffEnumerations, HashByCase)
{
    const QSet<DiffStatus> statuses{DiffStatus::added, DiffStatus::copied, DiffStatus::deleted,
                                    DiffStatus::modified, DiffStatus::renamed,
                                    DiffStatus::typeChanged, DiffStatus::unmerged,
                                    DiffStatus::added};
    // Eight initialisers name added twice, so seven elements remain. Fewer would mean that two
    // cases compare equal.
    EXPECT_EQ(statuses.size(), 7);
    const QSet<DiffLineType> types{DiffLineType::context, DiffLineType::addition,
                                   DiffLineType::deletion, DiffLineType::noNewlineAtEnd};
    EXPECT_EQ(types.size(), 4);
}

// Each value differs from every other one in case or in one payload field.
std::vector<DiffContext> distinctContexts()
{
    // Near misses are listed on purpose: the same paths in another order, a range with its ends
    // swapped, and a commit with no parent index beside one with index 0. A value added here must
    // differ from all the others, because the tests below expect equality only at equal positions.
    return {
        DiffContext::unstaged(),
        DiffContext::staged(),
        DiffContext::unstaged({u"a"_s}),
        DiffContext::staged({u"a"_s}),
        DiffContext::staged({u"b"_s}),
        DiffContext::staged({u"a"_s, u"b"_s}),
        DiffContext::staged({u"b"_s, u"a"_s}),
        DiffContext::commit(u"abc"_s),
        DiffContext::commit(u"abc"_s, 0),
        DiffContext::commit(u"abc"_s, 1),
        DiffContext::commit(u"abd"_s, 0),
        DiffContext::commit(u""_s),
        DiffContext::stash(u"abc"_s),
        DiffContext::stash(u"abd"_s),
        DiffContext::commitRange(u"main"_s, u"HEAD"_s),
        DiffContext::commitRange(u"HEAD"_s, u"main"_s),
        DiffContext::commitRange(u"main"_s, u"HEAD~1"_s),
    };
}

TEST(DiffContextValue, EqualOnlyWithTheSameCaseAndPayload)
{
    // Two separate calls give separately built objects, so a match on the diagonal comes from
    // content and not from comparing an object with itself.
    const auto contexts = distinctContexts();
    const auto copies = distinctContexts();
    for (size_t i = 0; i < contexts.size(); ++i) {
        for (size_t j = 0; j < copies.size(); ++j) {
            // With 17 values this compares 289 pairs, of which only the 17 with i == j may be
            // equal. Both orders of a pair are visited, so an asymmetric == would show up.
            EXPECT_EQ(contexts[i] == copies[j], i == j)
                << contexts[i].description().toStdString() << " vs "
                << copies[j].description().toStdString();
        }
    }
    EXPECT_NE(DiffContext::commit(u"abc"_s, std::nullopt), DiffContext::commit(u"abc"_s, 0));
}

TEST(DiffContextValue, HashesOverCaseAndPayload)
{
    QSet<DiffContext> set;
    for (const DiffContext &context : distinctContexts())
        set.insert(context);
    // The second round inserts equal values built afresh. If equal contexts hashed differently,
    // the set could grow past 17.
    for (const DiffContext &context : distinctContexts())
        set.insert(context);
    EXPECT_EQ(set.size(), qsizetype(distinctContexts().size()));
    EXPECT_EQ(qHash(DiffContext::commit(u"abc"_s, 2), 7), qHash(DiffContext::commit(u"abc"_s, 2), 7));
    // An absent parent index must not hash like index 0. Seeds are passed explicitly so that the
    // results do not vary with Qt's per-process hash seed.
    EXPECT_NE(qHash(DiffContext::commit(u"abc"_s), 0), qHash(DiffContext::commit(u"abc"_s, 0), 0));
}

struct DescriptionRow
{
    DiffContext context;
    QString text;
};

class DiffContextDescription : public testing::TestWithParam<DescriptionRow> {};

TEST_P(DiffContextDescription, NamesTheCaseAndItsLabelledPayload)
{
    EXPECT_EQ(GetParam().context.description(), GetParam().text);
}

// An empty path list drops the parentheses altogether, while an absent parent index is still
// written, as nil. Texts are quoted, so the space in "a b" stays visible as part of one path.
INSTANTIATE_TEST_SUITE_P(Rows, DiffContextDescription, testing::Values(
    DescriptionRow{DiffContext::unstaged(), u"unstaged"_s},
    DescriptionRow{DiffContext::staged(), u"staged"_s},
    DescriptionRow{DiffContext::staged({u"new"_s, u"old"_s}), u"staged(paths: [\"new\", \"old\"])"_s},
    DescriptionRow{DiffContext::unstaged({u"a b"_s}), u"unstaged(paths: [\"a b\"])"_s},
    DescriptionRow{DiffContext::commit(u"H"_s, 1), u"commit(hash: \"H\", parentIndex: 1)"_s},
    DescriptionRow{DiffContext::commit(u"H"_s), u"commit(hash: \"H\", parentIndex: nil)"_s},
    DescriptionRow{DiffContext::stash(u"S"_s), u"stash(hash: \"S\")"_s},
    DescriptionRow{DiffContext::commitRange(u"main"_s, u"HEAD"_s),
                   u"commitRange(from: \"main\", to: \"HEAD\")"_s}));

} // namespace
