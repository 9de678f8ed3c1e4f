/*
 * Pins down the 314-commit sample history that MockGitService supplies: its parent links, refs,
 * changed files, dates, authors and subjects. A row is a commit's index in that list, and hashes
 * are translated to rows so that expectations can be written as row numbers. The list of pull
 * request merges is shared by the author and subject tests. The last test asks the service itself
 * for the history and checks how the limit cuts it.
 */
#include "MockGitServiceFixture.h"

#include "support/WaitForResult.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Returned by reference, and each call must give the same storage: ListsItsChangedFiles works out
// a row from an element's address.
const QList<GraphCommit> &history()
{
    return MockGitService::longHistorySampleGraph();
}

QHash<QString, int> rowsByHash()
{
    // A repeated hash would overwrite its earlier row and leave the map smaller than the list, so
    // comparing the two sizes proves the hashes distinct.
    QHash<QString, int> rows;
    for (int i = 0; i < history().size(); ++i)
        rows.insert(history()[i].hash, i);
    return rows;
}

// The shape the history is meant to have: every row's parent is the next row, but for nine
// rows that skip ahead and thirty merges.
QList<QList<int>> expectedParents()
{
    // Maps a row to its only parent where that is not the next row; 43 goes to 45, for example.
    const QMap<int, int> skips = {{43, 45},   {102, 105}, {103, 149}, {132, 149}, {146, 149},
                                  {147, 149}, {183, 185}, {185, 187}, {266, 268}};
    // Parents are in commit order, the first parent first. Row 17 continues its own line at 30 and
    // merges the branch that starts at 18. The second parent is the row right below the merge in
    // every entry but 131, where the first parent is.
    const QMap<int, QList<int>> merges = {
        {17, {30, 18}},    {31, {33, 32}},    {33, {35, 34}},    {35, {44, 36}},    {46, {57, 47}},
        {79, {93, 80}},    {92, {148, 93}},   {93, {104, 94}},   {94, {103, 95}},   {104, {109, 105}},
        {108, {133, 109}}, {109, {134, 110}}, {131, {132, 134}}, {133, {147, 134}}, {134, {145, 135}},
        {151, {163, 152}}, {164, {166, 165}}, {166, {168, 167}}, {170, {184, 171}}, {184, {186, 185}},
        {187, {190, 188}}, {190, {197, 191}}, {197, {204, 198}}, {219, {221, 220}}, {221, {234, 222}},
        {234, {259, 235}}, {259, {265, 260}}, {265, {267, 266}}, {267, {285, 268}}, {285, {301, 286}}};
    QList<QList<int>> parents;
    for (int row = 0; row < 314; ++row) {
        // The root has to be handled before the fallback, which would otherwise give it the row
        // 314 that does not exist.
        if (row == 313)
            parents.append(QList<int>());
        else if (merges.contains(row))
            parents.append(merges.value(row));
        else
            parents.append(QList<int>{skips.value(row, row + 1)});
    }
    return parents;
}

// Keeps the order of the hashes, so index 0 is the first parent. A hash that is not in the list
// becomes -1.
QList<int> parentRows(const GraphCommit &commit, const QHash<QString, int> &rows)
{
    QList<int> parents;
    for (const QString &hash : commit.parentHashes)
        parents.append(rows.value(hash, -1));
    return parents;
}

// Twenty-five of the thirty merges; the other five, 92, 94, 108, 131 and 133, merge a branch by
// name.
const QList<int> pullRequestMerges = {17,  31,  33,  35,  46,  79,  93,  104, 109, 134, 151, 164, 166,
                                      170, 184, 187, 190, 197, 219, 221, 234, 259, 265, 267, 285};

} // namespace

TEST(LongHistory, FollowsItsTopologyRowByRow)
{
    // Fatal checks, because the loop below indexes 314 rows.
    ASSERT_EQ(history().size(), 314);
    const QHash<QString, int> rows = rowsByHash();
    ASSERT_EQ(rows.size(), 314);
    const QList<QList<int>> expected = expectedParents();
    const QRegularExpression hex(u"^[0-9a-f]{40}$"_s);
    for (int row = 0; row < 314; ++row) {
        const GraphCommit &commit = history()[row];
        EXPECT_EQ(parentRows(commit, rows), expected[row]) << "row " << row;
        EXPECT_TRUE(hex.match(commit.hash).hasMatch()) << row;
        EXPECT_EQ(commit.abbreviatedHash, commit.hash.left(7));
        EXPECT_TRUE(commit.body.isEmpty()) << row;
        EXPECT_EQ(commit.isHead, row == 0);
    }
    EXPECT_EQ(history()[313].subject, u"Initial commit"_s);
}

TEST(LongHistory, HasOneTipAFirstParentLineAndAFivefoldParent)
{
    const QHash<QString, int> rows = rowsByHash();
    // Turns the parent links round. The parent row is used as an index, so each parent hash has to
    // be in the list.
    QList<QSet<int>> children(314);
    for (int row = 0; row < 314; ++row) {
        for (int parent : parentRows(history()[row], rows))
            children[parent].insert(row);
    }
    for (int row = 1; row < 314; ++row)
        EXPECT_FALSE(children[row].isEmpty()) << "row " << row << " is a second tip";
    EXPECT_TRUE(children[0].isEmpty());
    // Rows 103, 132, 146 and 147 skip ahead to 149, and 148 reaches it simply as the row above.
    EXPECT_EQ(children[149], (QSet<int>{103, 132, 146, 147, 148}));

    int length = 0;
    int merges = 0;
    // Follows first parents only, from the tip until the root, whose missing parent gives -1. The
    // path runs 17, 30, 31, 33, 35, 44 and so on, and the 25 merges on it are the pull request
    // merges.
    for (int row = 0; row != -1;) {
        ++length;
        const QList<int> parents = parentRows(history()[row], rows);
        merges += parents.size() == 2 ? 1 : 0;
        row = parents.value(0, -1);
    }
    EXPECT_EQ(length, 103);
    EXPECT_EQ(merges, 25);

    QList<int> mergesOntoTheNextRow;
    int mostPending = 0;
    // Holds the parents already named by a row above but not yet reached, which is the number of
    // lines a graph must carry between two rows. After row 17 it is {18, 30}. Being a set, it
    // counts a parent shared by several children once.
    QSet<int> pending;
    for (int row = 0; row < 314; ++row) {
        pending.remove(row);
        const QList<int> parents = parentRows(history()[row], rows);
        if (parents.size() == 2 && parents[0] == row + 1)
            mergesOntoTheNextRow.append(row);
        for (int parent : parents)
            pending.insert(parent);
        mostPending = std::max(mostPending, int(pending.size()));
    }
    EXPECT_EQ(mergesOntoTheNextRow, QList<int>{131});
    EXPECT_LE(mostPending, 5);
}

TEST(LongHistory, CarriesItsRefsInListOrder)
{
    // Lists the refs of the rows not covered by the two lists below. A row missing from all of
    // them must have no refs, because value() then gives an empty list.
    QMap<int, QStringList> expected;
    const auto tag = [](const QString &name) -> QString { return u"tag "_s + name; };
    expected[17] = {u"local main"_s, u"remote origin"_s, u"remote origin/main"_s};
    expected[37] = {tag(u"phase-1-complete"_s)};
    expected[164] = {tag(u"v1.2.0"_s)};
    expected[169] = {tag(u"v1.1.17"_s)};
    expected[170] = {tag(u"v1.1.16"_s)};
    expected[187] = {tag(u"v1.1.15"_s)};
    expected[190] = {tag(u"v1.1.14"_s)};
    expected[197] = {tag(u"v1.1.13"_s)};
    // The minor number falls as the row rises: 204 carries v1.1.12 and 207 carries v1.1.9. The
    // next loop goes on from 8 at row 210 to 0 at row 218, so rows 208 and 209 have no tag.
    for (int row = 204, minor = 12; row <= 207; ++row, --minor)
        expected[row] = {tag(u"v1.1."_s + QString::number(minor))};
    for (int row = 210, minor = 8; row <= 218; ++row, --minor)
        expected[row] = {tag(u"v1.1."_s + QString::number(minor))};

    // Rows with just a remote branch, as opposed to the twins below, which have a local branch
    // followed by its "origin/" counterpart.
    const QList<int> remoteAlone = {18, 32, 80, 94, 105, 110, 135, 165, 167, 260, 266, 286};
    const QList<int> twins = {34, 36, 47, 152, 171, 188, 191, 198, 220, 222, 235};
    const QHash<QString, int> rows = rowsByHash();
    QSet<int> secondParents;
    for (const GraphCommit &commit : history()) {
        if (commit.parentHashes.size() == 2)
            secondParents.insert(rows.value(commit.parentHashes[1]));
    }

    int local = 0;
    int remote = 0;
    int tags = 0;
    int rowsWithRefs = 0;
    for (int row = 0; row < 314; ++row) {
        const QList<GraphRef> &refs = history()[row].refs;
        rowsWithRefs += refs.isEmpty() ? 0 : 1;
        QStringList texts;
        for (const GraphRef &ref : refs) {
            local += ref.type == GraphRefType::localBranch ? 1 : 0;
            remote += ref.type == GraphRefType::remoteBranch ? 1 : 0;
            tags += ref.type == GraphRefType::tag ? 1 : 0;
            // Current refs occur on the top row only; the local main on row 17 is not one.
            EXPECT_EQ(ref.isCurrent, row == 0) << row;
            texts.append((ref.type == GraphRefType::localBranch    ? u"local "_s
                          : ref.type == GraphRefType::remoteBranch ? u"remote "_s
                                                                   : u"tag "_s) +
                         ref.name);
        }
        // Adds the row to the message of each failure further down in this pass.
        SCOPED_TRACE(row);
        if (row == 0) {
            ASSERT_EQ(refs.size(), 1);
            EXPECT_EQ(refs[0].type, GraphRefType::localBranch);
        } else if (remoteAlone.contains(row)) {
            ASSERT_EQ(refs.size(), 1);
            EXPECT_EQ(refs[0].type, GraphRefType::remoteBranch);
            EXPECT_TRUE(refs[0].name.startsWith(u"origin/"_s));
            EXPECT_TRUE(secondParents.contains(row)) << "a branch tip is the second parent of its merge";
        } else if (twins.contains(row)) {
            ASSERT_EQ(refs.size(), 2);
            EXPECT_EQ(refs[0].type, GraphRefType::localBranch);
            EXPECT_EQ(refs[1].type, GraphRefType::remoteBranch);
            EXPECT_EQ(refs[1].name, u"origin/"_s + refs[0].name);
            EXPECT_TRUE(secondParents.contains(row)) << "a branch tip is the second parent of its merge";
        } else {
            EXPECT_EQ(texts, expected.value(row));
        }
    }
    // The totals follow from the rows: 13 local branches are row 0, row 17 and the 11 twins, and
    // 25 remote ones are 12 alone, 11 twins and two on row 17. The 45 rows are those 25 rows and
    // 20 with a tag.
    EXPECT_EQ(local, 13);
    EXPECT_EQ(remote, 25);
    EXPECT_EQ(tags, 20);
    EXPECT_EQ(rowsWithRefs, 45);
}

TEST(LongHistory, ListsItsChangedFiles)
{
    QSet<int> absent;
    QMap<int, qsizetype> sizes;
    QSet<QString> paths;
    QHash<TrackedStatus, int> statuses;
    int entries = 0;
    int oneFileRows = 0;
    for (int row = 0; row < 314; ++row) {
        const GraphCommit &commit = history()[row];
        // A commit without a file list is different from one with an empty list; only the first is
        // counted as absent.
        if (!commit.fileChanges) {
            absent.insert(row);
            continue;
        }
        const QList<FileChange> &changes = *commit.fileChanges;
        sizes[row] = changes.size();
        oneFileRows += changes.size() == 1 ? 1 : 0;
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const QString &path = changes[i].path;
            entries += 1;
            paths.insert(path);
            // std::get throws if the status is of another kind, so an untracked or similar entry
            // would fail the test.
            ++statuses[std::get<FileStatusKind::Tracked>(changes[i].status).index];
            EXPECT_LE(path.size(), 120) << path.toStdString();
            EXPECT_LE(path.count(u'/'), 6) << path.toStdString();
            if (i > 0) {
                // Compares UTF-8 bytes, since QString compares UTF-16 units and orders some
                // characters differently. The strict comparison also rules out the same path twice
                // in one row.
                EXPECT_LT(changes[i - 1].path.toUtf8(), path.toUtf8()) << "row " << row << " in byte order";
            }
        }
    }
    // Four single-parent rows and the root, to which the loop adds the thirty merges. That makes
    // 35 rows without a list and leaves the 279 counted below.
    QSet<int> noList = {103, 132, 147, 148, 313};
    for (const GraphCommit &commit : history()) {
        // The distance from the start of the list is the row, as the loop variable refers to the
        // element itself and not to a copy.
        if (commit.parentHashes.size() == 2)
            noList.insert(int(&commit - history().data()));
    }
    EXPECT_EQ(absent, noList);
    EXPECT_EQ(entries, 2039);
    EXPECT_EQ(sizes.size(), 279);
    EXPECT_EQ(paths.size(), 793);
    // The three counts add up to the 2039 entries, so no other status occurs.
    EXPECT_EQ(statuses.value(TrackedStatus::modified), 959);
    EXPECT_EQ(statuses.value(TrackedStatus::added), 793);
    EXPECT_EQ(statuses.value(TrackedStatus::deleted), 287);
    EXPECT_EQ(oneFileRows, 88);
    // The size comes first in the pair, so sorting in descending order puts the largest commits in
    // front and, at equal size, the higher row.
    QList<std::pair<qsizetype, int>> largest;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        largest.append({it.value(), it.key()});
    std::sort(largest.begin(), largest.end(), std::greater<>());
    EXPECT_EQ(largest.mid(0, 4), (QList<std::pair<qsizetype, int>>{{120, 156}, {92, 45}, {86, 18}, {77, 155}}));
    int addedOn156 = 0;
    for (const FileChange &change : *history()[156].fileChanges)
        addedOn156 += std::get<FileStatusKind::Tracked>(change.status).index == TrackedStatus::added ? 1 : 0;
    EXPECT_EQ(addedOn156, 119);
}

TEST(LongHistory, DatesEachRowByItsAgeWhileAuthorsAreDatedWhenBuilt)
{
    // A run of rows, both ends included, with the age in hours expected at its first and last row.
    struct Band
    {
        int first;
        int last;
        qint64 firstHours;
        qint64 lastHours;
    };
    // The bands cover rows 0 to 313 without a gap. Ages are written as days and hours: 14 * 24 +
    // 21 is 357 hours.
    const QList<Band> bands = {{0, 14, 0, 0},         {15, 16, 1, 1},           {17, 162, 14 * 24 + 21, 25 * 24 + 6},
                               {163, 181, 60 * 24 + 10, 64 * 24 + 1}, {182, 311, 97 * 24 + 19, 109 * 24},
                               {312, 312, 149 * 24 + 5, 149 * 24 + 5}, {313, 313, 149 * 24 + 6, 149 * 24 + 6}};
    QList<qint64> ages;
    for (const GraphCommit &commit : history()) {
        ASSERT_EQ(commit.authors.size(), 1);
        // The age is the time from the commit's date to its author's date, the latter being set
        // when the list is built. Rounding to whole hours absorbs the short time that building
        // takes.
        ages.append(std::llround(commit.date.msecsTo(commit.authors[0].date) / 3'600'000.0));
    }
    for (const Band &band : bands) {
        EXPECT_EQ(ages[band.first], band.firstHours) << band.first;
        EXPECT_EQ(ages[band.last], band.lastHours) << band.last;
        for (int row = band.first; row <= band.last; ++row) {
            // Allows two hours below the band's start because a few rows are slightly newer than
            // the row above them; the check further down limits that step to the same two hours.
            EXPECT_GE(ages[row], band.firstHours - 2) << row;
            EXPECT_LE(ages[row], band.lastHours) << row;
        }
    }
    QList<int> newerThanTheRowAbove;
    for (int row = 1; row < 314; ++row) {
        if (ages[row] < ages[row - 1]) {
            newerThanTheRowAbove.append(row);
            EXPECT_LE(ages[row - 1] - ages[row], 2) << row;
        }
    }
    // Each of these comes right after a row that skips ahead: 43, 103, 132 and 266.
    EXPECT_EQ(newerThanTheRowAbove, (QList<int>{44, 104, 133, 267}));
    // Every author was dated while the list was built.
    const QDateTime built = history()[0].authors[0].date;
    // The authors are dated one by one during the build, so their times may differ a little.
    for (const GraphCommit &commit : history())
        EXPECT_LE(std::abs(commit.authors[0].date.secsTo(built)), 60);
}

TEST(LongHistory, UsesFiveAuthorCombinations)
{
    // Gives the expected author group of a row. The row sets do not overlap, so the order of the
    // tests does not matter; 1 is the group for all remaining rows.
    const auto combination = [](int row) {
        if (pullRequestMerges.contains(row))
            return 2;
        if ((row >= 18 && row <= 30) || row == 32 || row == 165 || row == 167 || row == 258)
            return 3;
        if (row == 163 || row == 168 || row == 169 || row == 186)
            return 4;
        return row == 313 ? 5 : 1;
    };
    QMap<int, CommitAuthor> first;
    for (int row = 0; row < 314; ++row) {
        const CommitAuthor &author = history()[row].authors[0];
        ASSERT_TRUE(author.email.has_value()) << row;
        EXPECT_FALSE(author.avatar.has_value());
        const int kind = combination(row);
        // The first author met in a group becomes the pattern that its later rows must equal.
        if (!first.contains(kind))
            first.insert(kind, author);
        EXPECT_EQ(author.name, first[kind].name) << row;
        EXPECT_EQ(author.email, first[kind].email) << row;
    }
    // Must hold before the lookups below, since operator[] on a non-const map would insert an
    // empty author for a missing group.
    ASSERT_EQ(first.size(), 5);
    const CommitAuthor &one = first[1];
    const CommitAuthor &two = first[2];
    const CommitAuthor &three = first[3];
    const CommitAuthor &bot = first[4];
    const CommitAuthor &five = first[5];
    // The groups differ in name, in email or in both: the second shares the first one's email, the
    // third its name, and the fifth has the second one's name.
    EXPECT_EQ(two.email, one.email);
    EXPECT_NE(two.name, one.name);
    EXPECT_EQ(three.name, one.name);
    EXPECT_NE(three.email, one.email);
    EXPECT_NE(bot.name, one.name);
    EXPECT_NE(bot.name, two.name);
    EXPECT_EQ(five.name, two.name);
    // Four emails for five groups, as the second group's is the same as the first's.
    const QSet<QString> emails = {*one.email, *three.email, *bot.email, *five.email};
    EXPECT_EQ(emails.size(), 4);
}

TEST(LongHistory, NamesItsMergesAndKeepsTheOddSubjects)
{
    const QRegularExpression pullRequest(u"^Merge pull request #(\\d+) from [\\w.-]+/([\\w./-]+)$"_s);
    const QRegularExpression branchMerge(u"^Merge branch '[^']+' into \\S+$"_s);
    QList<int> numbers;
    int lowerCase = 0;
    int nonAscii = 0;
    for (int row = 0; row < 314; ++row) {
        const QString &subject = history()[row].subject;
        const auto match = pullRequest.match(subject);
        // Checked in both directions: a listed row must have such a subject, and no other row may.
        EXPECT_EQ(match.hasMatch(), pullRequestMerges.contains(row)) << row << ": " << subject.toStdString();
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
        EXPECT_EQ(branchMerge.match(subject).hasMatch(), QList<int>({92, 94, 108, 131, 133}).contains(row)) << row;
        EXPECT_FALSE(subject.contains(u'\n'));
        // Counted in UTF-16 units, as QString does.
        EXPECT_LE(subject.size(), 148);
        lowerCase += !subject.isEmpty() && subject[0].isLower() ? 1 : 0;
        nonAscii += std::any_of(subject.cbegin(), subject.cend(), [](QChar c) { return c.unicode() > 127; }) ? 1 : 0;
    }
    // The numbers were gathered from the newest row down, so they start at 27 and end at 1. With
    // 25 of them in that range, some numbers are left out.
    ASSERT_EQ(numbers.size(), 25);
    EXPECT_EQ(numbers.first(), 27);
    EXPECT_EQ(numbers.last(), 1);
    int outOfOrder = 0;
    // Counts the places where a number rises although the rows get older; a strictly falling
    // sequence would give 0.
    for (qsizetype i = 1; i < numbers.size(); ++i)
        outOfOrder += numbers[i] > numbers[i - 1] ? 1 : 0;
    EXPECT_EQ(outOfOrder, 1);
    EXPECT_EQ(history()[193].subject, u"."_s);
    EXPECT_EQ(lowerCase, 263);
    EXPECT_EQ(nonAscii, 6);
}

TEST(LongHistory, IsServedCutToTheLimitThroughTheDouble)
{
    MockGitService git;
    const RepoEntry repo = repoAt(u"~/Github/pelmo_app_full"_s);

    // The three limits lie above, at and below the length of the history; a limit above it simply
    // returns everything.
    const QList<GraphCommit> all = waitForResult(git.commitGraph(repo, 400));
    const QList<GraphCommit> exactly = waitForResult(git.commitGraph(repo, 314));
    const QList<GraphCommit> three = waitForResult(git.commitGraph(repo, 3));

    EXPECT_EQ(all.size(), 314);
    EXPECT_EQ(exactly.size(), 314);
    ASSERT_EQ(three.size(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(three[row].hash, history()[row].hash);
    // The cut shortens the list but not the parent hashes: row 2 still names row 3, so a consumer
    // has to cope with a parent that was not delivered.
    EXPECT_EQ(three[2].parentHashes, QStringList{history()[3].hash}) << "row 2's parent is then missing";
    EXPECT_TRUE(waitForResult(git.commitGraph(repo, 0)).isEmpty());
}
