/*
 * Checks CommitAuthors as a list with value semantics: entries that go in by append, from a QList
 * or from braces must come out unchanged through toList, iteration and indexing. Entries usually
 * come from author(), which gives each a fresh id, and go through expectSame(), because the type's
 * own equality would not notice a lost id or avatar. Other tests pin that equality, the fallback
 * of value() and the sharing of one person between lists.
 */
#include "Models/GraphCommit.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Two calls with the same texts still give entries with different ids. The offset may be negative:
// -3 minutes gives 11:57.
CommitAuthor author(const QString &name, const std::optional<QString> &email,
                    const std::optional<QString> &avatar = std::nullopt, int minutes = 0)
{
    return CommitAuthor{.id = QUuid::createUuid(), .name = name, .email = email, .avatar = avatar,
                        .date = noon.addSecs(minutes * 60)};
}

// Every field, the id and avatar too, which the authors' own equality leaves out.
void expectSame(const QList<CommitAuthor> &read, const QList<CommitAuthor> &written)
{
    // Leaves this helper, though not the calling test, when the sizes differ, so the loop never
    // indexes past the shorter list.
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].id, written[i].id);
        EXPECT_EQ(read[i].name, written[i].name);
        // An absent email and an empty one are different here, since the optionals are compared; a
        // null and an empty QString inside them count as equal.
        EXPECT_EQ(read[i].email, written[i].email);
        EXPECT_EQ(read[i].avatar, written[i].avatar);
        EXPECT_EQ(read[i].date, written[i].date);
    }
}

QList<CommitAuthor> iterated(const CommitAuthors &authors)
{
    QList<CommitAuthor> list;
    for (const CommitAuthor &a : authors)
        list.append(a);
    return list;
}

struct AuthorsCase
{
    // Becomes the test's name suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    QList<CommitAuthor> authors;
};

class CommitAuthorsRoundTrip : public testing::TestWithParam<AuthorsCase>
{
};

TEST_P(CommitAuthorsRoundTrip, GivesBackEveryFieldInOrder)
{
    const QList<CommitAuthor> &written = GetParam().authors;

    // The same entries are stored by two routes, one at a time and as a whole list, and both
    // results then go through the same reads.
    CommitAuthors appended;
    for (const CommitAuthor &a : written)
        appended.append(a);
    const CommitAuthors fromList = written;

    for (const CommitAuthors *authors : std::initializer_list<const CommitAuthors *>{&appended, &fromList}) {
        EXPECT_EQ(authors->size(), written.size());
        EXPECT_EQ(authors->isEmpty(), written.isEmpty());
        expectSame(authors->toList(), written);
        expectSame(iterated(*authors), written);
        QList<CommitAuthor> indexed;
        for (qsizetype i = 0; i < authors->size(); ++i)
            indexed.append((*authors)[i]);
        expectSame(indexed, written);
        EXPECT_EQ(authors->end() - authors->begin(), written.size());
        // first() and last() need an element, so the empty case skips them.
        if (!written.isEmpty()) {
            expectSame({authors->first()}, {written.first()});
            expectSame({authors->last()}, {written.last()});
        }
    }
}

// Covers none, one and several entries, an email that is absent, null or empty, and text beyond
// ASCII. In the last case Ann comes back ten minutes later under a new id, so treating equal
// people as one must not lose an entry or its date.
INSTANTIATE_TEST_SUITE_P(
    Lists, CommitAuthorsRoundTrip,
    testing::Values(AuthorsCase{"none", {}},
                    AuthorsCase{"one", {author(u"Ann"_s, u"ann@example.org"_s)}},
                    AuthorsCase{"oneWithoutEmail", {author(u"Émile"_s, std::nullopt)}},
                    AuthorsCase{"oneWithEmptyEmailAndAvatar",
                                {author(u"Bo"_s, QString(), u"https://example.invalid/bo.png"_s)}},
                    AuthorsCase{"two", {author(u"Ann"_s, u"ann@x"_s), author(u"Bo"_s, std::nullopt, std::nullopt, 60)}},
                    AuthorsCase{"fourWithARepeat",
                                {author(u"Ann"_s, u"ann@x"_s), author(u"Bo"_s, u"bo@x"_s, std::nullopt, 5),
                                 author(u"Ann"_s, u"ann@x"_s, std::nullopt, 10),
                                 author(u"数据"_s, u""_s, u"file:///a.png"_s, -3)}}),
    [](const testing::TestParamInfo<AuthorsCase> &info) { return std::string(info.param.name); });

TEST(CommitAuthors, CopiesAreIndependentValues)
{
    const CommitAuthor ann = author(u"Ann"_s, u"ann@x"_s);
    const CommitAuthor bo = author(u"Bo"_s, u"bo@x"_s);
    const CommitAuthor cy = author(u"Cy"_s, std::nullopt);

    CommitAuthors one{ann};
    // The copy starts from a one-entry list, and growing it must leave the original at one entry.
    CommitAuthors grown = one;
    grown.append(bo);
    expectSame(one.toList(), {ann});
    expectSame(grown.toList(), {ann, bo});

    CommitAuthors group = grown;
    group.append(cy);
    expectSame(grown.toList(), {ann, bo});
    expectSame(group.toList(), {ann, bo, cy});

    CommitAuthors cleared = group;
    cleared.clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(cleared.begin(), cleared.end());
    expectSame(group.toList(), {ann, bo, cy});

    cleared.append(bo);
    expectSame(cleared.toList(), {bo});

    group = {cy};
    expectSame(group.toList(), {cy});
    expectSame(grown.toList(), {ann, bo});
}

TEST(CommitAuthors, SharedPersonKeepsEachEntrysIdAndDate)
{
    // The person carries the name and email, while the id and date are given again with each
    // append. The same person goes into two lists, and twice into the second.
    const CommitAuthors::PersonPointer person = CommitAuthors::person(u"Ann"_s, u"ann@x"_s);
    const QUuid firstID = QUuid::createUuid();
    const QUuid secondID = QUuid::createUuid();
    CommitAuthors first;
    first.append(firstID, person, noon);
    CommitAuthors second;
    second.append(secondID, person, noon.addDays(1));
    second.append(QUuid::createUuid(), person, noon.addDays(2));

    EXPECT_EQ(first.first().id, firstID);
    EXPECT_EQ(second.first().id, secondID);
    EXPECT_EQ(first.first().date, noon);
    EXPECT_EQ(second[1].date, noon.addDays(2));
    EXPECT_NE(second[0].id, second[1].id);
    // The texts are the person's own, not copies.
    EXPECT_EQ(first.first().name.constData(), person->name.constData());
    EXPECT_EQ(second[1].email->constData(), person->email->constData());
    EXPECT_FALSE(second[1].avatar.has_value());
}

TEST(CommitAuthors, EqualityIsElementWiseAndIgnoresIdsAndAvatars)
{
    const CommitAuthor ann = author(u"Ann"_s, u"ann@x"_s);
    CommitAuthor annAgain = ann;
    annAgain.id = QUuid::createUuid();
    annAgain.avatar = u"https://example.invalid/ann.png"_s;
    const CommitAuthor bo = author(u"Bo"_s, u"bo@x"_s);
    CommitAuthor annLater = ann;
    annLater.date = noon.addSecs(1);

    EXPECT_EQ(CommitAuthors({ann, bo}), CommitAuthors({annAgain, bo}));
    EXPECT_EQ(CommitAuthors(), CommitAuthors(QList<CommitAuthor>()));
    // The same entries in another order are unequal, and so is a list that only begins with the
    // same entry.
    EXPECT_FALSE(CommitAuthors({ann, bo}) == CommitAuthors({bo, ann}));
    EXPECT_FALSE(CommitAuthors({ann}) == CommitAuthors({ann, bo}));
    EXPECT_FALSE(CommitAuthors({ann}) == CommitAuthors({annLater}));
    EXPECT_FALSE(CommitAuthors({ann}) == CommitAuthors());
}

TEST(CommitAuthors, ValueOutOfRangeGivesTheFallback)
{
    const CommitAuthor ann = author(u"Ann"_s, u"ann@x"_s);
    const CommitAuthor fallback = author(u"Nobody"_s, std::nullopt);
    const CommitAuthors authors{ann};

    EXPECT_EQ(authors.value(0).id, ann.id);
    // With one entry, 0 is the only valid index: these lie below it, just past the end and far
    // past it.
    for (const qsizetype index : {qsizetype(-1), qsizetype(1), qsizetype(7)}) {
        EXPECT_EQ(authors.value(index, fallback).id, fallback.id) << index;
        EXPECT_TRUE(authors.value(index).name.isEmpty()) << index;
    }
    EXPECT_TRUE(CommitAuthors().value(0).name.isEmpty());
}

TEST(CommitAuthors, IteratorsWorkWithStandardAlgorithms)
{
    const CommitAuthors authors{author(u"Ann"_s, u"ann@x"_s), author(u"Bo"_s, std::nullopt, std::nullopt, 5),
                                author(u"Cy"_s, u"cy@x"_s, std::nullopt, 9)};
    const auto bo = std::find_if(authors.begin(), authors.end(),
                                 [](const CommitAuthor &a) { return !a.email.has_value(); });
    // bo is dereferenced below, so a failed search has to end the test here.
    ASSERT_NE(bo, authors.end());
    EXPECT_EQ(bo->name, u"Bo"_s);
    EXPECT_EQ(bo - authors.begin(), 1);
    EXPECT_EQ((authors.begin() + 2)->name, u"Cy"_s);
    // Ann is exactly at noon and not later, which leaves Bo at 12:05 and Cy at 12:09.
    EXPECT_EQ(std::ranges::count_if(authors, [](const CommitAuthor &a) { return a.date > noon; }), 2);
}

} // namespace
