/*
 * Checks the record of a repository and the enum for its state: which fields count for equality,
 * hash and identity, and how states turn into texts and back. A table of single edits runs against
 * one sample entry, and each row also says whether the id survives the edit.
 */
#include "Models/RepoEntry.h"

#include "support/ModelPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sets the three optional fields too, so that the table can both clear them and give them other
// values.
RepoEntry onMain()
{
    RepoEntry entry;
    entry.path = u"/home/jo/repo"_s;
    entry.gitDirPath = u"/home/jo/repo/.git"_s;
    entry.isBare = false;
    entry.currentBranch = u"main"_s;
    entry.headHash = u"f3c543dc32cc8561734553b03c93c10bdc3cb63f"_s;
    entry.state = RepositoryState::clean;
    return entry;
}

struct FieldChange
{
    const char *name;
    std::function<void(RepoEntry &)> change;
    // True if id() must stay the same after the edit.
    bool keepsIdentity;
};

void PrintTo(const FieldChange &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

class RepoEntryFieldChange : public testing::TestWithParam<FieldChange> {};

// Each of the six fields takes part in equality and hashing; only the path is the identity.
TEST_P(RepoEntryFieldChange, MakesADifferentEntry)
{
    const RepoEntry base = onMain();
    RepoEntry changed = base;
    GetParam().change(changed);

    EXPECT_FALSE(changed == base);
    EXPECT_NE(qHash(changed, 7), qHash(base, 7));
    // Compares two truth values, so one line checks both that a new path changes the id and that
    // other edits leave it alone.
    EXPECT_EQ(changed.id() == base.id(), GetParam().keepsIdentity);
}

// Paths are compared as plain text: a trailing slash alone makes another entry with another id.
// For the branch, absent and empty are separate rows, and both must differ from "main".
INSTANTIATE_TEST_SUITE_P(Fields, RepoEntryFieldChange, testing::Values(
    FieldChange{"path", [](RepoEntry &e) { e.path = u"/home/jo/repo/"_s; }, false},
    FieldChange{"gitDirAbsent", [](RepoEntry &e) { e.gitDirPath.reset(); }, true},
    FieldChange{"gitDir", [](RepoEntry &e) { e.gitDirPath = u"/elsewhere/.git"_s; }, true},
    FieldChange{"bare", [](RepoEntry &e) { e.isBare = true; }, true},
    FieldChange{"detached", [](RepoEntry &e) { e.currentBranch.reset(); }, true},
    FieldChange{"emptyBranch", [](RepoEntry &e) { e.currentBranch = QString(); }, true},
    FieldChange{"noCommits", [](RepoEntry &e) { e.headHash.reset(); }, true},
    FieldChange{"otherHead", [](RepoEntry &e) { e.headHash = u"0000000000000000000000000000000000000000"_s; }, true},
    FieldChange{"merging", [](RepoEntry &e) { e.state = RepositoryState::merging; }, true}));

TEST(RepoEntry, EqualEntriesHashAlike)
{
    RepoEntry copy = onMain();
    EXPECT_EQ(copy, onMain());
    EXPECT_EQ(qHash(copy, 3), qHash(onMain(), 3));
    // Needs qHash and == to agree: the set drops the second entry only if both treat the two as
    // the same.
    QSet<RepoEntry> set{onMain(), copy};
    EXPECT_EQ(set.size(), 1);
}

struct StateRow
{
    RepositoryState state;
    QString raw;
};

class RepositoryStateRaw : public testing::TestWithParam<StateRow> {};

TEST_P(RepositoryStateRaw, RoundTripsThroughItsCaseName)
{
    EXPECT_EQ(rawValue(GetParam().state), GetParam().raw);
    EXPECT_EQ(repositoryStateFromRawValue(GetParam().raw), GetParam().state);
    // A state must hash exactly like its raw text under the same seed. Hashing the enum's number
    // instead would break this, even though equal states would still hash alike.
    EXPECT_EQ(qHash(GetParam().state, 11), qHash(GetParam().raw, 11));
}

INSTANTIATE_TEST_SUITE_P(Cases, RepositoryStateRaw, testing::Values(
    StateRow{RepositoryState::clean, u"clean"_s},
    StateRow{RepositoryState::merging, u"merging"_s},
    StateRow{RepositoryState::rebasing, u"rebasing"_s},
    StateRow{RepositoryState::cherryPicking, u"cherryPicking"_s},
    StateRow{RepositoryState::reverting, u"reverting"_s},
    StateRow{RepositoryState::bisecting, u"bisecting"_s},
    StateRow{RepositoryState::applyingMailbox, u"applyingMailbox"_s}));

TEST(RepositoryState, OnlyExactRawTextsNameAState)
{
    // Nothing is trimmed, folded or completed: "Merging", " clean" and "applying" for
    // applyingMailbox all give no state, and neither does a null text.
    for (const QString &text : {u"Merging"_s, u"cherrypicking"_s, u" clean"_s, u"clean\n"_s, QString(),
                                u"applying"_s})
        EXPECT_EQ(repositoryStateFromRawValue(text), std::nullopt) << text.toStdString();
}
