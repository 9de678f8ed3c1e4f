/*
 * Checks that entries made from one path and version stay apart by their id, that equality looks
 * at the other fields too, and that the label is composed from path and version.
 */
#include "Models/GitBinaryEntry.h"

#include "support/QtPrinters.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// --- Git executables offered for choice

TEST(GitBinaryEntry, EntriesOfOnePathAndVersionDifferByIdentity)
{
    const GitBinaryEntry first = GitBinaryEntry::make(u"/usr/bin/git"_s, u"2.39.2"_s, false);
    const GitBinaryEntry second = GitBinaryEntry::make(u"/usr/bin/git"_s, u"2.39.2"_s, false);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, GitBinaryEntry(first));
    // The set relies on qHash and equality together: of three insertions the second first is
    // folded away, leaving 2.
    EXPECT_EQ((QSet{first, second, first}.size()), 2);
}

TEST(GitBinaryEntry, EveryFieldTakesPartInEquality)
{
    const GitBinaryEntry entry = GitBinaryEntry::make(u"/opt/git"_s, u"2.40.0"_s, true);
    // The copy keeps the id of entry, so the one changed field alone has to make the two unequal.
    const auto differs = [&](auto change) {
        GitBinaryEntry copy = entry;
        change(copy);
        return copy != entry;
    };
    EXPECT_TRUE(differs([](GitBinaryEntry &e) { e.path = u"/opt/git2"_s; }));
    EXPECT_TRUE(differs([](GitBinaryEntry &e) { e.version = u"2.40.1"_s; }));
    EXPECT_TRUE(differs([](GitBinaryEntry &e) { e.label = u"other"_s; }));
    EXPECT_TRUE(differs([](GitBinaryEntry &e) { e.isCustom = false; }));
}

TEST(GitBinaryEntry, LabelIsThePathAndTheVersionInBrackets)
{
    const GitBinaryEntry entry = GitBinaryEntry::make(u"/usr/bin/git"_s, u"2.39.2"_s, false);
    EXPECT_EQ(entry.label, u"/usr/bin/git (2.39.2)"_s);
    // An empty version still leaves its brackets, with nothing between them.
    EXPECT_EQ(GitBinaryEntry::labelFor(u"/x/git"_s, QString()), u"/x/git ()"_s);
    EXPECT_FALSE(entry.isCustom);
    EXPECT_FALSE(entry.id.isNull());
}
