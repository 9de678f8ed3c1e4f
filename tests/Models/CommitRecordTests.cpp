/*
 * Checks which fields decide equality and hashing for the commit value types. Commit records
 * compare by hash alone, authors by name, email and date, and refs by all three of their fields.
 * The tests copy or rebuild a value, change chosen fields, compare with ==, and then use a QSet's
 * size or qHash to see that hashing agrees with equality.
 */
#include "Models/CommitEntry.h"
#include "Models/GraphCommit.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed UTC instant keeps the dates independent of the clock and the local time zone.
const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

} // namespace

TEST(CommitEntry, IsIdentifiedByItsHashAlone)
{
    CommitEntry first{u"a1b2c3d"_s, u"a1b2c3d"_s, u"Ann"_s, u"ann@x"_s, noon, u"one"_s, {}, {}, {}};
    CommitEntry reread = first;
    reread.subject = u"amended"_s;
    reread.refs = {u"HEAD -> main"_s};
    CommitEntry other = first;
    other.hash = u"ffffffff"_s;

    EXPECT_EQ(first.id(), u"a1b2c3d"_s);
    EXPECT_EQ(first, reread);
    EXPECT_FALSE(first == other);
    // first and reread share a hash and collapse into one element, leaving two. That needs qHash
    // to skip the same fields as ==.
    EXPECT_EQ(QSet<CommitEntry>({first, reread, other}).size(), 2);
}

TEST(GraphCommit, IsIdentifiedByItsHashAlone)
{
    GraphCommit commit;
    commit.hash = u"a1b2c3d"_s;
    commit.subject = u"one"_s;
    GraphCommit reread = commit;
    reread.subject = u"two"_s;
    reread.refs = {{u"main"_s, GraphRefType::localBranch, true}};
    reread.isHead = true;
    GraphCommit other = commit;
    other.hash = u"b1b2c3d"_s;

    EXPECT_EQ(commit.id(), u"a1b2c3d"_s);
    EXPECT_EQ(commit, reread);
    EXPECT_FALSE(commit == other);
    EXPECT_EQ(QSet<GraphCommit>({commit, reread, other}).size(), 2);
    EXPECT_FALSE(commit.fileChanges.has_value());
}

TEST(CommitAuthor, EqualityIgnoresIdentifierAndAvatar)
{
    CommitAuthor a;
    a.name = u"Ann"_s;
    a.email = u"ann@x"_s;
    a.date = noon;
    CommitAuthor b;
    b.name = u"Ann"_s;
    b.email = u"ann@x"_s;
    b.avatar = u"https://example.invalid/ann.png"_s;
    b.date = noon;

    EXPECT_FALSE(a.id.isNull());
    // Neither id was assigned, so a default-constructed author brings its own. Equality has to
    // skip it, or two reads of one author would differ.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    CommitAuthor later = a;
    later.date = noon.addSecs(1);
    EXPECT_FALSE(a == later);
    // Hashing leaves the date out, so the same person at another time lands in the same bucket.
    EXPECT_EQ(qHash(a), qHash(later));

    CommitAuthor noEmail = a;
    noEmail.email.reset();
    CommitAuthor emptyEmail = a;
    emptyEmail.email = QString();
    // An absent email and a present but empty one stay different values.
    EXPECT_FALSE(noEmail == emptyEmail);
}

TEST(GraphRef, IdentityNamesTheTypeAndTheRef)
{
    EXPECT_EQ((GraphRef{u"main"_s, GraphRefType::localBranch, true}.id()), u"localBranch:main"_s);
    EXPECT_EQ((GraphRef{u"origin/main"_s, GraphRefType::remoteBranch, false}.id()),
              u"remoteBranch:origin/main"_s);
    EXPECT_EQ((GraphRef{u"release-2"_s, GraphRefType::tag, false}.id()), u"tag:release-2"_s);
}

TEST(GraphRef, EqualityAndHashingUseAllThreeFields)
{
    const GraphRef main{u"main"_s, GraphRefType::localBranch, true};
    const QSet<GraphRef> refs{main,
                              {u"main"_s, GraphRefType::localBranch, true},
                              {u"main"_s, GraphRefType::localBranch, false},
                              {u"main"_s, GraphRefType::tag, true},
                              {u"Main"_s, GraphRefType::localBranch, true}};
    // Five initialisers give four elements: the second repeats main, the others change the flag,
    // the type or one letter's case.
    EXPECT_EQ(refs.size(), 4);
    EXPECT_TRUE(refs.contains(main));
}
