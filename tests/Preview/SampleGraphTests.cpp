/*
 * Checks the sample commit graphs built into the git double, their text reader and the date helper
 * behind them. Small formatters turn one commit's refs, files, parents or authors into a line of
 * text, so that a table of expected cells can compare many properties with a single assertion. One
 * parameterized suite checks the structure every graph must have, another looks up single cells,
 * and the tests after them check what is particular to one graph. The graphs come from shared
 * tables that are built once and read by many tests, so ages are compared in rounded hours or
 * between two clock readings. The last tests feed the reader a small inline text and read one
 * embedded graph a second time.
 */
#include "MockGitServiceFixture.h"

#include "Preview/PreviewDate.h"
#include "Preview/SampleGraphReader.h"
#include "support/StatusPrinters.h"
#include "support/WaitForResult.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Matches exactly 40 lowercase hex digits. It is used both ways: the pelmo_app hashes must match,
// while some backend rows must not, because their stems contain letters beyond f.
const QRegularExpression hexHash(u"^[0-9a-f]{40}$"_s);

// Whole hours between the date and now: the graphs are built moments before a test reads them.
qint64 ageInHours(const QDateTime &date)
{
    // Rounding to the nearest hour absorbs the time since the graph was built: a date made for 30
    // hours ago and read five seconds later gives about 30.001, hence 30. The result moves to the
    // next hour once half an hour has passed since the build. Past dates give positive ages.
    return std::llround(double(date.msecsTo(QDateTime::currentDateTimeUtc())) / 3'600'000.0);
}

// Gives the refs in their stored order, for example "local main *, remote origin/main". The star
// marks the current branch, and a commit without refs gives an empty string.
QString refsText(const GraphCommit &commit)
{
    QStringList refs;
    for (const GraphRef &ref : commit.refs) {
        // Anything that is neither a local nor a remote branch reads as "tag", so a further ref
        // type would be labelled as one until it gets a case here.
        const char *type = ref.type == GraphRefType::localBranch ? "local" : ref.type == GraphRefType::remoteBranch ? "remote" : "tag";
        refs.append(QLatin1String(type) + u' ' + ref.name + (ref.isCurrent ? u" *"_s : QString()));
    }
    return refs.join(u", "_s);
}

// Gives one status letter per file in list order, so "AM" is two files. A commit without a list
// reads "absent", which keeps it apart from an empty list, whose text would be empty.
QString filesText(const GraphCommit &commit)
{
    if (!commit.fileChanges)
        return u"absent"_s;
    QString statuses;
    // std::get throws if a change holds another kind of status than Tracked, so such a change ends
    // the test with an exception instead of a wrong letter.
    for (const FileChange &change : *commit.fileChanges)
        statuses += rawValue(std::get<FileStatusKind::Tracked>(change.status).index);
    return statuses;
}

// Keeps the parent order, since the first parent is the line that was merged into. Seven
// characters are the same length as an abbreviated hash, so the text can be compared with other
// rows by eye.
QString parentsText(const GraphCommit &commit)
{
    QStringList parents;
    for (const QString &parent : commit.parentHashes)
        parents.append(parent.left(7));
    return parents.join(u' ');
}

// Writes each author as name, email and age, for example "Alice <-> 0h, Grace <-> 1h", where the
// dash stands for a missing email. Each age comes from the author's own date, not from the
// commit's.
QString authorsText(const GraphCommit &commit)
{
    QStringList authors;
    for (const CommitAuthor &author : commit.authors) {
        authors.append(author.name + u" <"_s + author.email.value_or(u"-"_s) + u"> "_s +
                       QString::number(ageInHours(author.date)) + u'h');
    }
    return authors.join(u", "_s);
}

// The expected totals for one graph. A change to a sample's commits, files or refs has to be
// matched here, and for commits and files also in the grand totals of SampleGraphTable.
struct GraphShape
{
    QString key;
    qsizetype commits;
    // Files summed over the commits that have a list; commits without one add nothing.
    qsizetype fileEntries;
    qsizetype refs;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GraphShape. Without it a failure would show the parameter as raw bytes.
void PrintTo(const GraphShape &shape, std::ostream *os)
{
    *os << shape.key.toStdString();
}

class SampleGraph : public testing::TestWithParam<GraphShape> {};

} // namespace

// What every graph view relies on: one head, one current branch, hashes that name commits of
// the graph, children before parents, merges without a file list.
TEST_P(SampleGraph, IsAWellFormedHistory)
{
    const GraphShape &shape = GetParam();
    const auto &table = MockGitService::sampleGraphsByPath();
    // A lookup of an unknown key gives an empty list, so the key is checked first to tell a
    // missing graph from one of the wrong size.
    ASSERT_TRUE(table.contains(shape.key));
    const QList<GraphCommit> graph = table.value(shape.key);
    // This has to stop the test on a mismatch, because constLast() further down needs a list that
    // is not empty.
    ASSERT_EQ(graph.size(), shape.commits);

    // Filled in the first pass and read in the second: parents stand further down the list, so
    // their rows are not yet known while a commit is being visited.
    QHash<QString, qsizetype> position;
    QSet<QString> abbreviations;
    qsizetype fileEntries = 0;
    qsizetype refs = 0;
    qsizetype currentRefs = 0;
    for (qsizetype i = 0; i < graph.size(); ++i) {
        const GraphCommit &commit = graph[i];
        SCOPED_TRACE(commit.abbreviatedHash.toStdString());
        EXPECT_EQ(commit.hash.size(), 40);
        EXPECT_EQ(commit.abbreviatedHash, commit.hash.left(7));
        EXPECT_FALSE(position.contains(commit.hash)) << "hashes are distinct";
        position.insert(commit.hash, i);
        abbreviations.insert(commit.abbreviatedHash);
        EXPECT_EQ(commit.isHead, i == 0);
        EXPECT_FALSE(commit.authors.isEmpty());
        EXPECT_TRUE(commit.date.isValid());
        EXPECT_EQ(commit.date.timeSpec(), Qt::UTC);
        // The rule holds in one direction only. A commit with one parent or none may lack a list
        // too, as the root of dashboard-app does.
        if (commit.parentHashes.size() > 1) {
            EXPECT_FALSE(commit.fileChanges.has_value()) << "a merge has no file list";
        }
        if (commit.fileChanges) {
            // A list that is present has at least one entry, so having no files is expressed only
            // by an absent list.
            EXPECT_FALSE(commit.fileChanges->isEmpty());
            fileEntries += commit.fileChanges->size();
            for (const FileChange &change : *commit.fileChanges) {
                // Rebuilds the change from its path and index status alone and leaves the other
                // fields at their defaults. The path doubles as the id, and the second status is
                // unmodified because a committed file has no working tree change.
                FileChange expected;
                expected.id = change.path;
                expected.path = change.path;
                expected.status = FileStatusKind::tracked(std::get<FileStatusKind::Tracked>(change.status).index,
                                                          TrackedStatus::unmodified);
                EXPECT_EQ(change, expected);
            }
        }
        refs += commit.refs.size();
        for (const GraphRef &ref : commit.refs)
            currentRefs += ref.isCurrent ? 1 : 0;
    }
    // The set drops duplicates, so it is smaller than the graph as soon as two commits share their
    // first seven characters. Two full hashes may differ and still collide here.
    EXPECT_EQ(abbreviations.size(), graph.size()) << "abbreviated hashes are distinct";
    EXPECT_EQ(fileEntries, shape.fileEntries);
    EXPECT_EQ(refs, shape.refs);
    EXPECT_EQ(currentRefs, 1);
    EXPECT_TRUE(graph.constLast().parentHashes.isEmpty());
    for (qsizetype i = 0; i < graph.size(); ++i) {
        for (const QString &parent : graph[i].parentHashes) {
            // Stops on an unknown parent, since value() would return row 0 for it and the order
            // check below would then report the wrong problem.
            ASSERT_TRUE(position.contains(parent)) << graph[i].abbreviatedHash.toStdString() << " -> " << parent.toStdString();
            // Strictly greater also rules out a commit that names itself as its parent, and with
            // every edge pointing down the list no cycle is possible.
            EXPECT_GT(position.value(parent), i) << "every commit stands before its parents";
        }
    }
}

// The numbers are commits, file entries and refs. The commits add up to 402 and the file entries
// to 2169, the totals that SampleGraphTable checks.
INSTANTIATE_TEST_SUITE_P(Graphs, SampleGraph,
                         testing::Values(GraphShape{u"~/Projects/ios-app"_s, 13, 24, 6},
                                         GraphShape{u"~/Projects/backend-api"_s, 14, 25, 9},
                                         GraphShape{u"~/Projects/design-system"_s, 17, 25, 10},
                                         GraphShape{u"~/Projects/dashboard-app"_s, 8, 5, 5},
                                         GraphShape{u"~/Github/pelmo_app"_s, 36, 51, 12},
                                         GraphShape{u"~/Github/pelmo_app_full"_s, 314, 2039, 58}),
                         [](const testing::TestParamInfo<GraphShape> &info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name and needs each name to be unique. The last path
                             // segment without its separators serves: "~/Projects/ios-app" becomes
                             // "iosapp".
                             return info.param.key.section(u'/', -1).remove(u'-').remove(u'_').toStdString();
                         });

TEST(SampleGraphTable, HoldsTheSixGraphsAsTheyAreReadDirectly)
{
    const auto &table = MockGitService::sampleGraphsByPath();
    EXPECT_EQ(table.size(), 6);
    // Pairs each table key with the accessor for the same graph. Pointers keep the accessors' own
    // lists, without copying them into this one.
    const QList<std::pair<QString, const QList<GraphCommit> *>> graphs = {
        {u"~/Projects/ios-app"_s, &MockGitService::iosAppSampleGraph()},
        {u"~/Projects/backend-api"_s, &MockGitService::backendAPISampleGraph()},
        {u"~/Projects/design-system"_s, &MockGitService::designSystemSampleGraph()},
        {u"~/Projects/dashboard-app"_s, &MockGitService::dashboardAppSampleGraph()},
        {u"~/Github/pelmo_app"_s, &MockGitService::pelmoAppSampleGraph()},
        {u"~/Github/pelmo_app_full"_s, &MockGitService::longHistorySampleGraph()},
    };
    qsizetype commits = 0;
    qsizetype fileEntries = 0;
    for (const auto &[key, direct] : graphs) {
        commits += direct->size();
        for (const GraphCommit &commit : *direct)
            fileEntries += commit.fileChanges ? commit.fileChanges->size() : 0;
        const QList<GraphCommit> viaTable = table.value(key);
        // Both lists are indexed together below, so a difference in length has to end the test
        // here.
        ASSERT_EQ(viaTable.size(), direct->size()) << key.toStdString();
        // GraphCommit equality looks at hashes only: compare what a second build would change.
        for (qsizetype i = 0; i < viaTable.size(); ++i) {
            EXPECT_EQ(viaTable[i].date, (*direct)[i].date);
            ASSERT_EQ(viaTable[i].authors.size(), (*direct)[i].authors.size());
            for (qsizetype a = 0; a < viaTable[i].authors.size(); ++a) {
                // Author ids are made anew on each read, as the last test shows, so equal ids mean
                // that the table and the accessor hold the result of one and the same build.
                EXPECT_EQ(viaTable[i].authors[a].id, (*direct)[i].authors[a].id);
                EXPECT_EQ(viaTable[i].authors[a].date, (*direct)[i].authors[a].date);
            }
        }
    }
    EXPECT_EQ(commits, 402);
    EXPECT_EQ(fileEntries, 2169);
    // A second read is the same table, built once.
    EXPECT_EQ(&MockGitService::sampleGraphsByPath(), &table);
    // Two separate calls must give the same id, which would fail if the accessor read the graph
    // again each time.
    EXPECT_EQ(MockGitService::iosAppSampleGraph()[0].authors[1].id,
              MockGitService::iosAppSampleGraph()[0].authors[1].id);
    // Keys match exactly: a trailing slash, another letter case or a written-out home directory is
    // a different path, and none of them is normalized.
    for (const QString &nearMiss : {u"~/Projects/ios-app/"_s, u"~/projects/ios-app"_s, u"/home/u/Projects/ios-app"_s,
                                    u"~/Github/pelmo_app_full/"_s, u"~/github/pelmo_app_full"_s})
        EXPECT_FALSE(table.contains(nearMiss)) << nearMiss.toStdString();
}

// One expected cell: the graph, the row in it, a function that reads a value as text, and that
// text. Bringing every value to a string lets one test body serve all kinds of property.
struct SpotCase
{
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits or underscores.
    const char *name;
    QString key;
    qsizetype row; // from 0
    // Takes the formatters above as function pointers as well as lambdas written in the table, for
    // cells that need a reading of their own.
    std::function<QString(const GraphCommit &)> field;
    QString expected;
};

void PrintTo(const SpotCase &row, std::ostream *os)
{
    *os << row.name;
}

class SampleGraphSpot : public testing::TestWithParam<SpotCase> {};

TEST_P(SampleGraphSpot, HoldsTheValue)
{
    const SpotCase &row = GetParam();
    const QList<GraphCommit> graph = MockGitService::sampleGraphsByPath().value(row.key);
    // Guards the index below. It also catches a wrong key, because the lookup then gives an empty
    // list and even row 0 is out of range.
    ASSERT_LT(row.row, graph.size());
    EXPECT_EQ(row.field(graph[row.row]), row.expected);
}

namespace {

// Short names for the field column of the table below. They are visible to the rest of the file,
// so a local variable with the same name hides them.
const auto parents = &parentsText;
const auto refs = &refsText;
const auto files = &filesText;
const auto authors = &authorsText;
const auto subject = [](const GraphCommit &c) { return c.subject; };
const auto hash = [](const GraphCommit &c) { return c.hash; };
const auto abbreviated = [](const GraphCommit &c) { return c.abbreviatedHash; };
const auto age = [](const GraphCommit &c) { return QString::number(ageInHours(c.date)); };
const auto body = [](const GraphCommit &c) { return c.body; };

const QString ios = u"~/Projects/ios-app"_s;
const QString backend = u"~/Projects/backend-api"_s;
const QString design = u"~/Projects/design-system"_s;
const QString dashboard = u"~/Projects/dashboard-app"_s;
const QString pelmo = u"~/Github/pelmo_app"_s;

} // namespace

// Short stems are filled with zeros to 40 characters, so "aa01" gets 36 of them and "d002a"
// abbreviates to "d002a00". Parents, refs and files are compared in stored order. Row 14 of
// design-system is a merge by its subject alone: it has one parent and still no file list. Where
// only the first word of the refs text is taken, the cell checks the type of the first ref and
// leaves its name open.
INSTANTIATE_TEST_SUITE_P(
    Cells, SampleGraphSpot,
    testing::Values(
        SpotCase{"iosHash", ios, 0, hash, u"aa01"_s + QString(36, u'0')},
        SpotCase{"iosMergeParents", ios, 0, parents, u"aa04000 bb01000"_s},
        SpotCase{"iosSyncMergeParents", ios, 2, parents, u"bb03000 aa04000"_s},
        SpotCase{"iosMergeAuthors", ios, 0, authors, u"Alice <-> 0h, Grace <-> 1h"_s},
        SpotCase{"iosHeadRefs", ios, 0, refs, u"local main *, remote origin/main"_s},
        SpotCase{"iosSettingsRef", ios, 1, refs, u"local feature/settings"_s},
        SpotCase{"iosAuthRef", ios, 4, refs, u"local feature/auth"_s},
        SpotCase{"iosOnboardingRefs", ios, 8, refs, u"local feature/onboarding, remote origin/feature/onboarding"_s},
        SpotCase{"iosMergeFiles", ios, 0, files, u"absent"_s},
        SpotCase{"iosSyncFiles", ios, 2, files, u"absent"_s},
        SpotCase{"iosAuthMergeFiles", ios, 3, files, u"absent"_s},
        SpotCase{"iosSettingsFiles", ios, 1, files, u"AM"_s},
        SpotCase{"iosLoginScreenAge", ios, 5, age, u"72"_s},
        SpotCase{"iosSettingsUiAge", ios, 6, age, u"54"_s},
        SpotCase{"iosRootBody", ios, 12, body, u"Initial project scaffolding with Swift Package Manager."_s},
        SpotCase{"iosHeadBody", ios, 0, body,
                 u"Merge branch 'feature/settings' into main\n\nBrings in dark mode toggle and settings UI."_s},
        SpotCase{"backendOctopusParents", backend, 1, parents, u"e005000 f001000 g001000"_s},
        SpotCase{"backendOctopusAuthors", backend, 1, authors, u"Carol <-> 6h, Dmitri <-> 7h"_s},
        SpotCase{"backendHeadRefs", backend, 0, refs, u"local main *, tag v2.0.0"_s},
        SpotCase{"backendNotificationsMergeRefs", backend, 6, refs, u"tag v1.5.0"_s},
        SpotCase{"backendRootRefs", backend, 13, refs, u"tag v1.0.0"_s},
        SpotCase{"backendHeadFiles", backend, 0, files, u"absent"_s},
        SpotCase{"backendOctopusFiles", backend, 1, files, u"absent"_s},
        SpotCase{"backendNotificationsMergeFiles", backend, 6, files, u"absent"_s},
        SpotCase{"backendHotfixHash", backend, 2, hash, u"g001"_s + QString(36, u'0')},
        SpotCase{"backendPushHash", backend, 7, hash, u"h001"_s + QString(36, u'0')},
        SpotCase{"backendTemplatesHash", backend, 8, hash, u"h002"_s + QString(36, u'0')},
        SpotCase{"backendSessionsHash", backend, 10, hash, u"i001"_s + QString(36, u'0')},
        SpotCase{"backendMigrationsHash", backend, 11, hash, u"i002"_s + QString(36, u'0')},
        SpotCase{"backendSessionsAge", backend, 10, age, u"156"_s},
        SpotCase{"designFiveDigitStem", design, 1, abbreviated, u"d002a00"_s},
        SpotCase{"designSecondFiveDigitStem", design, 2, abbreviated, u"d002b00"_s},
        SpotCase{"designThirdCode", design, 3, abbreviated, u"d003000"_s},
        SpotCase{"designReleaseMergeParents", design, 0, parents, u"d003000 d002a00"_s},
        SpotCase{"designSingleParentMerge", design, 14, parents, u"d015000"_s},
        SpotCase{"designSingleParentMergeSubject", design, 14, subject, u"Merge release/1.0"_s},
        SpotCase{"designSingleParentMergeFiles", design, 14, files, u"absent"_s},
        SpotCase{"designDevelopRefs", design, 13, refs, u"local develop, remote origin/develop"_s},
        SpotCase{"designReleaseTag", design, 5, refs, u"tag v1.1.0"_s},
        SpotCase{"designFirstTag", design, 14, refs, u"tag v1.0.0"_s},
        SpotCase{"designCoAuthors", design, 12, authors, u"Kay <-> 216h, Fay <-> 218h"_s},
        SpotCase{"dashboardHeadRefs", dashboard, 0, refs, u"local feature/dashboard *"_s},
        SpotCase{"dashboardMainRefs", dashboard, 3, refs, u"local main, remote origin/main"_s},
        SpotCase{"dashboardMergeAuthors", dashboard, 3, authors, u"Alice <-> 72h, Carol <-> 73h"_s},
        SpotCase{"dashboardHeadFiles", dashboard, 0, files, u"MAA"_s},
        SpotCase{"dashboardLayoutFiles", dashboard, 1, files, u"AA"_s},
        SpotCase{"dashboardSearchFiles", dashboard, 2, files, u"absent"_s},
        SpotCase{"dashboardRootFiles", dashboard, 7, files, u"absent"_s},
        SpotCase{"pelmoHeadRefCount", pelmo, 0,
                 [](const GraphCommit &c) -> QString { return QString::number(c.refs.size()) + u' ' + c.refs.value(1).name; },
                 u"3 main"_s},
        SpotCase{"pelmoRemoteOnlyTip", pelmo, 1, [](const GraphCommit &c) { return refsText(c).section(u' ', 0, 0); },
                 u"remote"_s},
        SpotCase{"pelmoSecondRemoteOnlyTip", pelmo, 15,
                 [](const GraphCommit &c) { return refsText(c).section(u' ', 0, 0); }, u"remote"_s},
        SpotCase{"pelmoTag", pelmo, 20, [](const GraphCommit &c) { return refsText(c).section(u' ', 0, 0); }, u"tag"_s},
        SpotCase{"pelmoDeletions", pelmo, 27, files, u"DDDDDDM"_s},
        SpotCase{"pelmoNewFilesAtTheRoot", pelmo, 28,
                 [](const GraphCommit &c) {
                     // The sum is 0 only if neither of the first two paths contains a slash, which
                     // places both files in the root directory.
                     return QString::number(c.fileChanges->at(0).path.count(u'/') + c.fileChanges->at(1).path.count(u'/'));
                 },
                 u"0"_s},
        SpotCase{"pelmoHeadAge", pelmo, 0, age, u"336"_s},
        SpotCase{"pelmoRootAge", pelmo, 35, age, u"432"_s},
        SpotCase{"pelmoHeadParents", pelmo, 0,
                 [](const GraphCommit &c) { return QString::number(c.parentHashes.size()); }, u"2"_s}),
    [](const testing::TestParamInfo<SpotCase> &info) { return std::string(info.param.name); });

// A commit that no other commit names as a parent is a tip. Row 10 is one besides the head in row
// 0, so a view has to cope with a branch that is not reachable from HEAD.
TEST(SampleGraphShape, BackendFeatureDbIsASecondTip)
{
    const QList<GraphCommit> &graph = MockGitService::backendAPISampleGraph();
    for (const GraphCommit &commit : graph)
        EXPECT_FALSE(commit.parentHashes.contains(graph[10].hash)) << commit.abbreviatedHash.toStdString();
    // These rows have stems starting with g, h or i, so code that handles the samples cannot
    // assume that a hash is valid hex.
    for (qsizetype row : {2, 7, 8, 10, 11})
        EXPECT_FALSE(hexHash.match(graph[row].hash).hasMatch()) << row;
}

TEST(SampleGraphShape, DesignSystemDatesGrowOlderDownTheList)
{
    const QList<GraphCommit> &graph = MockGitService::designSystemSampleGraph();
    qsizetype merges = 0;
    for (qsizetype i = 0; i < graph.size(); ++i) {
        if (i > 0) {
            // Strict, so no two neighbouring rows may share a date, unlike in pelmo_app, where
            // equal ages are accepted.
            EXPECT_LT(graph[i].date, graph[i - 1].date) << i;
        }
        // Counts by parents, not by subject. The "Merge release/1.0" commit has one parent and is
        // left out here, while the subject check below still covers it.
        merges += graph[i].parentHashes.size() == 2 ? 1 : 0;
        if (graph[i].subject.startsWith(u"Merge"_s)) {
            EXPECT_FALSE(graph[i].fileChanges.has_value()) << i;
        }
    }
    EXPECT_EQ(merges, 5);
    // 720 hours are 30 days.
    EXPECT_EQ(ageInHours(graph.constLast().date), 720);
}

// The commit table lists the dashboard's first-parent line from HEAD.
TEST(SampleGraphShape, DashboardFirstParentsAreTheCommitTable)
{
    const QList<GraphCommit> &graph = MockGitService::dashboardAppSampleGraph();
    QHash<QString, GraphCommit> byHash;
    for (const GraphCommit &commit : graph)
        byHash.insert(commit.hash, commit);
    QStringList line;
    // Follows the first parent of each commit and ends at the root, where value(0) on an empty
    // list gives an empty string. A parent outside the graph would yield a default commit, which
    // adds one blank entry, ends the walk and makes the comparison fail.
    for (QString hash = graph[0].hash; !hash.isEmpty();) {
        const GraphCommit commit = byHash.value(hash);
        line.append(commit.abbreviatedHash + u' ' + commit.subject);
        hash = commit.parentHashes.value(0);
    }
    QStringList table;
    for (const CommitEntry &entry : MockGitService::sampleCommitsByPath().value(u"~/Projects/dashboard-app"_s))
        table.append(entry.abbreviatedHash + u' ' + entry.subject);
    EXPECT_EQ(line, table);
}

TEST(SampleGraphShape, PelmoAppReadsAsAPullRequestHistory)
{
    const QList<GraphCommit> &graph = MockGitService::pelmoAppSampleGraph();
    // The first group captures the request number. The part after the first slash may contain
    // further slashes, as branch names do.
    const QRegularExpression mergeSubject(u"^Merge pull request #(\\d+) from [\\w.-]+/[\\w./-]+$"_s);
    QList<int> requestNumbers;
    qsizetype fileLists = 0;
    qint64 lastAge = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < graph.size(); ++i) {
        const GraphCommit &commit = graph[i];
        // Counts from 1, and the row lists in this test use it, so number 15 is graph[14]. The
        // table of single cells counts from 0.
        const int number = int(i) + 1;
        SCOPED_TRACE(number);
        EXPECT_TRUE(hexHash.match(commit.hash).hasMatch());
        ASSERT_EQ(commit.authors.size(), 1);
        const CommitAuthor &author = commit.authors[0];
        EXPECT_TRUE(author.email.has_value());
        EXPECT_FALSE(author.avatar.has_value());
        const bool isMerge = QList<int>{1, 15, 17, 19, 30}.contains(number);
        EXPECT_EQ(author.name.contains(u' '), isMerge) << "full name on merges only";
        // Two email addresses occur: rows 2 to 14 and row 16 share that of graph[1], the others
        // that of graph[0]. The check near the end that these two differ is what gives this
        // comparison its meaning.
        const bool isB = (number >= 2 && number <= 14) || number == 16;
        EXPECT_EQ(author.email, isB ? graph[1].authors[0].email : graph[0].authors[0].email);
        const auto match = mergeSubject.match(commit.subject);
        EXPECT_EQ(match.hasMatch(), isMerge) << commit.subject.toStdString();
        if (match.hasMatch())
            requestNumbers.append(match.captured(1).toInt());
        // Three commits have a body, and all of them are merges; the merges in rows 15 and 17 have
        // none.
        EXPECT_EQ(commit.body.isEmpty(), !QList<int>({1, 19, 30}).contains(number));
        fileLists += commit.fileChanges ? 1 : 0;
        const qint64 hours = ageInHours(commit.date);
        // The range is 14 to 18 days, and its ends are the ages of the head and of the root.
        EXPECT_GE(hours, 336);
        EXPECT_LE(hours, 432);
        if (i > 0) {
            EXPECT_GE(hours, lastAge) << "ages never decrease down the list";
        }
        lastAge = hours;
        EXPECT_EQ(ageInHours(author.date), hours);
    }
    EXPECT_EQ(fileLists, 13);
    ASSERT_EQ(requestNumbers.size(), 5);
    // The list runs from newest to oldest, so the request numbers must fall strictly from one
    // merge to the next.
    for (qsizetype i = 1; i < requestNumbers.size(); ++i)
        EXPECT_LT(requestNumbers[i], requestNumbers[i - 1]);
    // U+2014 is the em dash. It lies outside Latin-1, so it survives only if the text is decoded
    // with an encoding that can hold it.
    EXPECT_TRUE(graph[0].body.contains(QChar(0x2014)));
    EXPECT_NE(graph[0].authors[0].email, graph[1].authors[0].email);
    // The one current branch is not "main", which stands beside it.
    EXPECT_TRUE(graph[0].refs[0].isCurrent);
    EXPECT_NE(graph[0].refs[0].name, u"main"_s);
}

// Co-authors are dated by their own age, an hour or two before the commit.
TEST(SampleGraphShape, CoAuthorsAreOlderThanTheirCommits)
{
    // Each entry is a graph, a row with two authors, and the minutes by which the second author
    // precedes the commit. For design-system the ages are 216 and 218 hours, which makes 120
    // minutes.
    const QList<std::tuple<const QList<GraphCommit> *, qsizetype, qint64>> rows = {
        {&MockGitService::iosAppSampleGraph(), 0, 60},
        {&MockGitService::dashboardAppSampleGraph(), 3, 60},
        {&MockGitService::backendAPISampleGraph(), 1, 60},
        {&MockGitService::designSystemSampleGraph(), 12, 120},
    };
    for (const auto &[graph, row, minutes] : rows) {
        const GraphCommit &commit = (*graph)[row];
        ASSERT_EQ(commit.authors.size(), 2);
        // secsTo is positive when the author's date is the earlier one. Rounding to minutes hides
        // the small gap between separate clock readings.
        EXPECT_EQ(std::llround(commit.authors[1].date.secsTo(commit.date) / 60.0), minutes) << commit.subject.toStdString();
        EXPECT_EQ(std::llround(commit.authors[0].date.secsTo(commit.date) / 60.0), 0);
        EXPECT_LE(commit.authors[0].date, commit.date) << "the author's date is read first";
    }
}

TEST(PreviewDate, IsThePresentMinusWholeHours)
{
    struct Row
    {
        qint64 days;
        qint64 hours;
        // Days times 24 plus hours: 149 days and 6 hours are 3576 + 6 = 3582.
        qint64 total;
    };
    for (const Row &row : {Row{1, 6, 30}, Row{3, 1, 73}, Row{0, 0, 0}, Row{149, 6, 3582}}) {
        // previewDate reads the clock somewhere between these two readings, so its result must lie
        // between them once both are moved back by the same number of hours. This needs no
        // tolerance, however slowly the test runs.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime date = previewDate(row.days, row.hours);
        const QDateTime after = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(date.timeSpec(), Qt::UTC);
        EXPECT_GE(date, before.addSecs(-3600 * row.total)) << row.total;
        EXPECT_LE(date, after.addSecs(-3600 * row.total)) << row.total;
    }
}

// Through the double: the graph is cut to the limit, parents may then be missing.
TEST(SampleGraphThroughTheDouble, CommitGraphCutsTheSampleOfThePath)
{
    MockGitService git;
    const QList<GraphCommit> dashboard = waitForResult(git.commitGraph(repoAt(u"~/Projects/dashboard-app"_s), 4));
    ASSERT_EQ(dashboard.size(), 4);
    EXPECT_EQ(dashboard[3].abbreviatedHash, u"hf04000"_s);
    // Parents stand below their commit, so both were cut away with the rows after the fourth.
    // Their hashes stay in the commit, and a view has to accept parents it cannot find.
    EXPECT_EQ(parentsText(dashboard[3]), u"hf07000 hf05000"_s);

    // Paths without a sample get a default graph whose first commit has the abbreviated hash of
    // the ios-app head. The trailing slash is enough to make the dashboard path unknown.
    for (const QString &path : {u"/x"_s, u"~/Projects/dashboard-app/"_s}) {
        QStringList hashes;
        for (const GraphCommit &commit : waitForResult(git.commitGraph(repoAt(path), 2)))
            hashes.append(commit.abbreviatedHash);
        EXPECT_EQ(hashes, (QStringList{u"aa01000"_s, u"bb01000"_s})) << path.toStdString();
    }
    // A limit of zero or below gives an empty graph; it does not mean unlimited. A limit above the
    // size, such as 500 for 36 commits, gives the whole graph.
    EXPECT_TRUE(waitForResult(git.commitGraph(repoAt(u"~/Projects/dashboard-app"_s), 0)).isEmpty());
    EXPECT_TRUE(waitForResult(git.commitGraph(repoAt(u"/x"_s), -1)).isEmpty());
    EXPECT_EQ(waitForResult(git.commitGraph(repoAt(u"~/Github/pelmo_app"_s), 500)).size(), 36);
}

// The reader on small texts.

TEST(SampleGraphReader, PadsStemsKeepsLiteralKeysAndReadsEveryRecord)
{
    const QString full = u"0123456789abcdef0123456789abcdef01234567"_s;
    // Fields are separated by tabs, and the A, R and F lines belong to the C line above them. An
    // age is written as days and hours, so "1,0" is 24 hours, or as "now"; a dash stands for no
    // parents or no email. The doubled backslashes are C++ escapes: the reader sees a backslash
    // and n, which it turns into a line break, and a pair of backslashes, which it turns into one.
    const QString text = u"# a comment\n"
                         "\n"
                         "C\tab1\t"_s + full + u" cd\t0,2\tMerge\tline one\\nline \\\\two\n"
                         "A\tAnn\tann@example.com\t0,2\n"
                         "A\tBo\t-\t0,3\n"
                         "R\tlocal\tmain\tcurrent\n"
                         "R\ttag\tv1\n"
                         "C\t"_s + full + u"\tcd\t1,0\tSecond\n"
                         "A\tAnn\t-\tnow\n"
                         "F\tA\tdir with space/a\tb.txt\n"
                         "F\tD\tgone.txt\n"
                         "C\tcd\t-\t2,0\tRoot\t\n"
                         "A\tAnn\t-\t2,0\n"_s;

    // The two readings enclose the call, which lets the author dated "now" be checked without a
    // tolerance.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QList<GraphCommit> graph = SampleGraphReader::read(text, u"inline"_s);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    ASSERT_EQ(graph.size(), 3);
    const GraphCommit &merge = graph[0];
    EXPECT_EQ(merge.hash, u"ab1"_s + QString(37, u'0'));
    EXPECT_EQ(merge.abbreviatedHash, u"ab10000"_s);
    // Both kinds of parent key in one field: the key of 40 characters is kept as it is, and "cd"
    // gets 38 zeros. The order is that of the text.
    EXPECT_EQ(merge.parentHashes, (QStringList{full, u"cd"_s + QString(38, u'0')}));
    EXPECT_EQ(merge.subject, u"Merge"_s);
    EXPECT_EQ(merge.body, u"line one\nline \\two"_s);
    ASSERT_EQ(merge.authors.size(), 2);
    EXPECT_EQ(merge.authors[0].email, u"ann@example.com"_s);
    EXPECT_EQ(merge.authors[1].email, std::nullopt);
    EXPECT_FALSE(merge.authors[0].avatar.has_value());
    // Ids are distinct even between two authors of the same commit.
    EXPECT_NE(merge.authors[0].id, merge.authors[1].id);
    EXPECT_EQ(merge.authors[1].date.secsTo(merge.date), 3600);
    EXPECT_EQ(refsText(merge), u"local main *, tag v1"_s);
    EXPECT_FALSE(merge.fileChanges.has_value());
    EXPECT_TRUE(merge.isHead);

    const GraphCommit &second = graph[1];
    EXPECT_EQ(second.hash, full);
    EXPECT_EQ(second.abbreviatedHash, u"0123456"_s);
    EXPECT_TRUE(second.body.isEmpty()) << "a missing last field reads as empty";
    EXPECT_FALSE(second.isHead);
    EXPECT_GE(second.authors[0].date, before);
    EXPECT_LE(second.authors[0].date, after);
    EXPECT_EQ(ageInHours(second.date), 24);
    // The first path contains spaces and a tab, so the path is all that follows the status field
    // and is not split again. An added file has an empty first path, while a deleted one carries
    // its path in both places.
    EXPECT_EQ(second.fileChanges, (QList<FileChange>{
                                      FileChange::fromDiff(FileDiff{QUuid(), QString(), u"dir with space/a\tb.txt"_s,
                                                                    DiffStatus::added, false, {}, 0, 0, false, false}),
                                      FileChange::fromDiff(FileDiff{QUuid(), u"gone.txt"_s, u"gone.txt"_s,
                                                                    DiffStatus::deleted, false, {}, 0, 0, false, false}),
                                  }));
    EXPECT_TRUE(graph[2].parentHashes.isEmpty());
    EXPECT_TRUE(graph[2].body.isEmpty());
    EXPECT_TRUE(graph[2].refs.isEmpty());
}

TEST(SampleGraphReader, EveryEmbeddedGraphReadsAgainWithFreshIdsAndTheSameTexts)
{
    // Goes straight to the reader and so past the graph that the double keeps, which gives a
    // second, independent build to compare with the first.
    const QList<GraphCommit> again = SampleGraphReader::readResource(u"ios-app.graph"_s);
    const QList<GraphCommit> &first = MockGitService::iosAppSampleGraph();
    ASSERT_EQ(again.size(), first.size());
    for (qsizetype i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].hash, first[i].hash);
        EXPECT_EQ(again[i].subject, first[i].subject);
        EXPECT_EQ(again[i].body, first[i].body);
        // File changes compare equal across two reads because their id is the path and not a
        // generated value.
        EXPECT_EQ(again[i].fileChanges, first[i].fileChanges);
        EXPECT_EQ(refsText(again[i]), refsText(first[i]));
        // A new id per read is what lets SampleGraphTable recognize a second build. Dates are left
        // out here, since they are counted back from the moment of each read.
        EXPECT_NE(again[i].authors[0].id, first[i].authors[0].id);
    }
}
