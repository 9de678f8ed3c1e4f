/*
 * Holds the fixed sample data of the mock service: staged file changes, commit lists and commit
 * graphs. The first two are built from short rows written out here, while the graphs are parsed
 * from embedded resources by SampleGraphReader. Accessors keep their result in a function-local
 * static, so data is built on the first call and then shared by reference, with the dates it got
 * at that moment. Repository paths are the keys that tie the three tables together, so a path must
 * be spelled the same in each; the two "~/Github" paths have a graph but no file changes or commit
 * list.
 */
#include "Preview/MockGitService.h"

#include "Preview/SampleGraphReader.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Filled by position from the braces in makeSampleFileChanges(): path first, then the status of
// the index side.
struct ChangeRow
{
    QString path;
    TrackedStatus index;
};

// Every sample change is staged: the index side carries the change, the working tree none.
QList<FileChange> stagedChanges(std::initializer_list<ChangeRow> rows)
{
    QList<FileChange> changes;
    for (const ChangeRow &row : rows) {
        FileChange change;
        // The path doubles as the id, so ids stay distinct within a list as long as no path is
        // listed twice.
        change.id = row.path;
        change.path = row.path;
        change.status = FileStatusKind::tracked(row.index, TrackedStatus::unmodified);
        changes.append(change);
    }
    return changes;
}

// Filled by position, and all three fields are strings: swapping two of them here would still
// compile and silently mix up hash, author and subject in every table row.
struct CommitRow
{
    QString hash;
    QString author;
    QString subject;
};

QString emailOf(const QString &author)
{
    return author.toLower() + u"@example.com"_s;
}

// Each entry is dated when it is made, so the dates of one list never go back.
QList<CommitEntry> commits(std::initializer_list<CommitRow> rows)
{
    QList<CommitEntry> entries;
    for (const CommitRow &row : rows) {
        CommitEntry entry;
        entry.hash = row.hash;
        // The sample hashes are already seven characters long, so one string serves as both forms.
        // SampleGraphReader pads its hashes to 40 characters, so an entry from here can equal a
        // graph commit in its abbreviated hash but not in its full one.
        entry.abbreviatedHash = row.hash;
        entry.authorName = row.author;
        entry.authorEmail = emailOf(row.author);
        entry.authorDate = QDateTime::currentDateTimeUtc();
        entry.subject = row.subject;
        entries.append(entry);
    }
    return entries;
}

QHash<QString, QList<FileChange>> makeSampleFileChanges()
{
    // Local short forms for the rows below, the same letters that the F records of a graph file
    // use.
    constexpr auto M = TrackedStatus::modified;
    constexpr auto A = TrackedStatus::added;
    constexpr auto D = TrackedStatus::deleted;
    QHash<QString, QList<FileChange>> table;
    // An empty list rather than no entry: a lookup finds the repository and sees that nothing has
    // changed.
    table.insert(u"~/Projects/ios-app"_s, {});
    table.insert(u"~/Projects/backend-api"_s, stagedChanges({
                                                  {u"src/routes/users.ts"_s, M},
                                                  {u"src/routes/auth.ts"_s, A},
                                                  {u"src/middleware/rateLimit.ts"_s, A},
                                                  {u"src/db/migrations/002_add_sessions.sql"_s, A},
                                                  {u"package.json"_s, M},
                                                  {u"tsconfig.json"_s, M},
                                              }));
    table.insert(u"~/Projects/design-system"_s, stagedChanges({
                                                    {u"components/Button/Button.tsx"_s, M},
                                                    {u"components/Button/Button.test.tsx"_s, M},
                                                    {u"components/Modal/Modal.tsx"_s, A},
                                                    {u"components/Modal/Modal.test.tsx"_s, A},
                                                    {u"tokens/colors.json"_s, M},
                                                    {u"docs/changelog.md"_s, M},
                                                    {u"package.json"_s, M},
                                                    {u".storybook/main.js"_s, D},
                                                }));
    table.insert(u"~/Projects/dashboard-app"_s, stagedChanges({
                                                    {u"Sources/Dashboard/ChartView.swift"_s, M},
                                                    {u"Sources/Dashboard/AnimationController.swift"_s, A},
                                                    {u"Sources/Dashboard/DashboardLayout.swift"_s, M},
                                                    {u"Tests/DashboardTests/ChartViewTests.swift"_s, A},
                                                }));
    return table;
}

// Rows run from the latest commit down to the first one, as the subjects show, and commits() keeps
// that order. A second insert() under the same path would replace the earlier list, not extend it.
QHash<QString, QList<CommitEntry>> makeSampleCommits()
{
    QHash<QString, QList<CommitEntry>> table;
    table.insert(u"~/Projects/ios-app"_s, commits({
                                              {u"a1b2c3d"_s, u"Alice"_s, u"Fix login crash on empty password"_s},
                                              {u"c3d4e5f"_s, u"Bob"_s, u"Add authentication service"_s},
                                              {u"e5f6g7h"_s, u"Alice"_s, u"Refactor network layer"_s},
                                              {u"g7h8i9j"_s, u"Alice"_s, u"Initial project setup"_s},
                                          }));
    table.insert(u"~/Projects/backend-api"_s, commits({
                                                  {u"b2c3d4e"_s, u"Carol"_s, u"Add rate limiting middleware"_s},
                                                  {u"d4e5f6g"_s, u"Carol"_s, u"Create sessions migration"_s},
                                                  {u"f6g7h8i"_s, u"Carol"_s, u"Setup Express routes"_s},
                                                  {u"h8i9j0k"_s, u"Carol"_s, u"Init Node.js project"_s},
                                              }));
    table.insert(u"~/Projects/design-system"_s, commits({
                                                    {u"x1y2z3a"_s, u"Fay"_s, u"Update color tokens for dark mode"_s},
                                                    {u"z3a4b5c"_s, u"Fay"_s, u"Add Modal component"_s},
                                                    {u"b5c6d7e"_s, u"Fay"_s, u"Refactor Button variants"_s},
                                                    {u"d7e8f9g"_s, u"Fay"_s, u"Setup Storybook"_s},
                                                    {u"f9g0h1i"_s, u"Fay"_s, u"Init design system monorepo"_s},
                                                }));
    // The first-parent line of this repository's sample graph.
    table.insert(u"~/Projects/dashboard-app"_s, commits({
                                                    {u"hf01000"_s, u"Alice"_s, u"Add chart animations"_s},
                                                    {u"hf02000"_s, u"Alice"_s, u"Add dashboard layout"_s},
                                                    {u"hf04000"_s, u"Alice"_s, u"Merge feature/login"_s},
                                                    {u"hf07000"_s, u"Alice"_s, u"Setup project"_s},
                                                    {u"hf08000"_s, u"Alice"_s, u"Initial commit"_s},
                                                }));
    return table;
}

} // namespace

// The reference stays valid until the program shuts down, and callers can read but not change the
// shared table. Initialisation of a local static is thread-safe, so two first calls at once still
// build one table.
const QHash<QString, QList<FileChange>> &MockGitService::sampleFileChangesByPath()
{
    static const QHash<QString, QList<FileChange>> table = makeSampleFileChanges();
    return table;
}

const QHash<QString, QList<CommitEntry>> &MockGitService::sampleCommitsByPath()
{
    // The entries are dated here, on the first call; later calls return the same dates however
    // long the program has been running.
    static const QHash<QString, QList<CommitEntry>> table = makeSampleCommits();
    return table;
}

// The resource is parsed on the first call, so a missing or malformed graph stops the program
// then, not at startup.
const QList<GraphCommit> &MockGitService::iosAppSampleGraph()
{
    // The name is relative: readResource() puts ":/preview/" in front of it.
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"ios-app.graph"_s);
    return graph;
}

const QList<GraphCommit> &MockGitService::backendAPISampleGraph()
{
    // Parsing once also keeps the author ids stable, since the reader makes new random ids on
    // every parse.
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"backend-api.graph"_s);
    return graph;
}

const QList<GraphCommit> &MockGitService::designSystemSampleGraph()
{
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"design-system.graph"_s);
    return graph;
}

// The commit list under "~/Projects/dashboard-app" in makeSampleCommits() repeats part of this
// graph, so a change to one has to be carried over to the other.
const QList<GraphCommit> &MockGitService::dashboardAppSampleGraph()
{
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"dashboard-app.graph"_s);
    return graph;
}

const QList<GraphCommit> &MockGitService::pelmoAppSampleGraph()
{
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"pelmo-app.graph"_s);
    return graph;
}

// Listed in sampleGraphsByPath() under "~/Github/pelmo_app_full", a key that does not resemble the
// resource name.
const QList<GraphCommit> &MockGitService::longHistorySampleGraph()
{
    static const QList<GraphCommit> graph = SampleGraphReader::readResource(u"long-history.graph"_s);
    return graph;
}

// The first read builds every graph, whichever path was asked for.
const QHash<QString, QList<GraphCommit>> &MockGitService::sampleGraphsByPath()
{
    // QList is implicitly shared, so the table's copies refer to the same commits as the
    // accessors' statics. None of these accessors may read this table in turn, as its
    // initialisation would then re-enter itself.
    static const QHash<QString, QList<GraphCommit>> table = {
        {u"~/Projects/ios-app"_s, iosAppSampleGraph()},
        {u"~/Projects/backend-api"_s, backendAPISampleGraph()},
        {u"~/Projects/design-system"_s, designSystemSampleGraph()},
        {u"~/Projects/dashboard-app"_s, dashboardAppSampleGraph()},
        {u"~/Github/pelmo_app"_s, pelmoAppSampleGraph()},
        {u"~/Github/pelmo_app_full"_s, longHistorySampleGraph()},
    };
    return table;
}
