/*
 * Pins what makes a blame entry the same entry: the commit hash and the first line count, while
 * author, content and the other fields do not.
 */
#include "Models/BlameEntry.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString hashA = QString(40, u'a');
const QString hashB = QString(40, u'b');

// author also feeds the content and the last two fields, so Ann's and Bob's entries differ in
// several places at once.
BlameEntry entry(const QString &hash, qint64 line, const QString &author)
{
    return BlameEntry{hash, line, {u"content "_s + author}, author,
                      QDateTime::fromSecsSinceEpoch(line, Qt::UTC), author, author + u".txt"_s};
}

} // namespace

TEST(BlameEntry, IdIsHashColonLine)
{
    EXPECT_EQ(entry(hashA, 12, u"x"_s).id(), hashA + u":12"_s);
}

TEST(BlameEntry, IdentityIsHashAndFirstLineOnly)
{
    const BlameEntry first = entry(hashA, 3, u"Ann"_s);
    const BlameEntry sameStart = entry(hashA, 3, u"Bob"_s);
    EXPECT_EQ(first, sameStart);
    EXPECT_EQ(qHash(first), qHash(sameStart));
    EXPECT_NE(first, entry(hashA, 4, u"Ann"_s));
    EXPECT_NE(first, entry(hashB, 3, u"Ann"_s));

    // Four entries go in and three stay.
    const QSet<BlameEntry> set{first, sameStart, entry(hashA, 4, u"Ann"_s), entry(hashB, 3, u"Ann"_s)};
    EXPECT_EQ(set.size(), 3);
}
