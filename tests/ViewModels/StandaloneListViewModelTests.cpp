/*
 * Checks the branch and tag list view models: how a search text narrows the loaded lists, and what
 * a failed or successful git operation does to the list, the error message and the log. Most tests
 * run on a fake service, where hold() parks calls of a named operation until finish(), or fail(),
 * ends one by its index. That lets a test look at a model in mid-load, keep the task, end the call
 * and then wait for the task. The last test runs real git on a temporary repository, because the
 * refusal it checks comes from git itself.
 */
#include "ViewModels/BranchesViewModel.h"
#include "ViewModels/TagsViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/IsolatedGlobalGitConfig.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Without an upstream argument the entry's upstream stays unset, which is how a purely local
// branch looks to the filter.
BranchEntry branch(const QString &name, const std::optional<QString> &upstream = std::nullopt)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = u"refs/heads/"_s + name;
    if (upstream) {
        UpstreamInfo info;
        info.name = *upstream;
        entry.upstream = info;
    }
    return entry;
}

TagEntry tag(const QString &name) { return TagEntry{name, u"0123456789abcdef0123456789abcdef01234567"_s, std::nullopt}; }

QStringList names(const QList<BranchEntry> &branches)
{
    QStringList out;
    for (const BranchEntry &entry : branches)
        out.append(entry.name);
    return out;
}

QStringList names(const QList<TagEntry> &tags)
{
    QStringList out;
    for (const TagEntry &entry : tags)
        out.append(entry.name);
    return out;
}

RepoEntry repoAtR()
{
    RepoEntry entry;
    entry.path = u"/r"_s;
    return entry;
}

const RepoEntry repo = repoAtR();

struct FilterCase
{
    std::string name;
    QString search;
    QStringList branches;
    QStringList tags;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its name and
// not as raw bytes.
void PrintTo(const FilterCase &row, std::ostream *os) { *os << row.name; }

class ListFilter : public testing::TestWithParam<FilterCase>
{
};

} // namespace

TEST_P(ListFilter, MatchesTheLowerCasedNameOrTheUpstreamInTheServicesOrder)
{
    FakeGitService git;
    git.branchEntries = {branch(u"main"_s, u"origin/main"_s), branch(u"feature/x"_s, u"origin/review-42"_s),
                         branch(u"maintenance"_s), branch(u"my topic"_s)};
    // The tags are handed over as the result of the held call, so the hold has to be in place
    // before load() makes that call.
    git.hold(u"listTags"_s);
    BranchesViewModel branches(git);
    TagsViewModel tags(git);
    QCoro::waitFor(branches.load(repo));
    // The task is kept and not waited for here: the call it depends on ends in the next statement,
    // so waiting first would block.
    auto loading = tags.load(repo);
    git.finish(u"listTags"_s, 0, QList<TagEntry>{tag(u"v1.0"_s), tag(u"Main-Release"_s), tag(u"beta"_s)});
    QCoro::waitFor(std::move(loading));

    // The search is set after both loads, so the filter works on lists already in the models and
    // needs no reload.
    branches.setSearchText(GetParam().search);
    tags.setSearchText(GetParam().search);
    EXPECT_EQ(names(branches.filteredBranches()), GetParam().branches);
    EXPECT_EQ(names(tags.filteredTags()), GetParam().tags);
}

// The search is lower-cased but keeps its spaces. "MAIN" finds main, maintenance and the tag
// Main-Release, and " topic" finds "my topic", while "main " finds nothing because no name has a
// space after "main". "review" keeps feature/x through its upstream origin/review-42, although the
// branch's own name does not contain it.
INSTANTIATE_TEST_SUITE_P(
    Searches, ListFilter,
    testing::Values(
        FilterCase{"empty_is_everything", u""_s,
                   {u"main"_s, u"feature/x"_s, u"maintenance"_s, u"my topic"_s},
                   {u"v1.0"_s, u"Main-Release"_s, u"beta"_s}},
        FilterCase{"capitals_match_lower_case", u"MAIN"_s, {u"main"_s, u"maintenance"_s}, {u"Main-Release"_s}},
        FilterCase{"upstream_name_keeps_a_branch", u"review"_s, {u"feature/x"_s}, {}},
        FilterCase{"not_trimmed", u" topic"_s, {u"my topic"_s}, {}},
        FilterCase{"trailing_space_matches_nothing", u"main "_s, {}, {}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

TEST(TagsViewModel, AFailedLoadKeepsTheListAndSetsTheError)
{
    RecordingLogSink log;
    FakeGitService git;
    git.hold(u"listTags"_s);
    TagsViewModel model(git);
    auto first = model.load(repo);
    // load() runs as far as the held call as soon as it is called, so the model reports loading
    // before anything waits for the task.
    EXPECT_TRUE(model.isLoading());
    git.finish(u"listTags"_s, 0, QList<TagEntry>{tag(u"v1"_s)});
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(log.lines(u"ui"_s), QStringList{u"op=ui.tags.loaded count=1"_s});

    auto second = model.load(repo);
    // Index 1 is the second held call: the finished first one keeps index 0.
    git.fail(u"listTags"_s, 1, GitServiceError::commandFailed(u"git tag"_s, u"fatal: broken"_s));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(names(model.tags()), QStringList{u"v1"_s});
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->contains(u"fatal: broken"_s));
    EXPECT_FALSE(model.isLoading());
    // One line for each load. The size is asserted because at(1) below needs a second line.
    ASSERT_EQ(log.lines(u"ui"_s).size(), 2);
    EXPECT_TRUE(log.lines(u"ui"_s).at(1).startsWith(u"op=ui.tags.loadFailed reason="_s));
}

TEST(BranchesViewModel, AFailedCheckoutKeepsTheListAndASuccessfulOneReloadsAndClearsTheError)
{
    RecordingLogSink log;
    FakeGitService git;
    git.branchEntries = {branch(u"main"_s), branch(u"topic"_s)};
    BranchesViewModel model(git);
    QCoro::waitFor(model.load(repo));

    git.shouldThrowOnCheckoutBranch = true;
    QCoro::waitFor(model.checkout(branch(u"topic"_s), repo));
    EXPECT_TRUE(model.errorMessage().has_value());
    EXPECT_EQ(names(model.branches()), (QStringList{u"main"_s, u"topic"_s}));
    EXPECT_TRUE(log.lines(u"ui"_s).last().startsWith(u"op=ui.branches.checkoutFailed reason="_s));

    git.shouldThrowOnCheckoutBranch = false;
    // Held only after the first load has gone through, so the one call it parks is the reload that
    // follows the checkout.
    git.hold(u"branches"_s);
    auto checkout = model.checkout(branch(u"topic"_s), repo);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"branches"_s) == 1; }));
    EXPECT_EQ(git.checkedOutBranches, QStringList{u"topic"_s});
    EXPECT_FALSE(model.errorMessage().has_value()) << "cleared as the reload starts";
    // The extra branch tells the reloaded list from the old one, which had two entries.
    git.finish(u"branches"_s, 0, QList<BranchEntry>{branch(u"main"_s), branch(u"topic"_s), branch(u"new"_s)});
    QCoro::waitFor(std::move(checkout));
    EXPECT_EQ(model.branches().size(), 3);
}

TEST(BranchesViewModelWithGit, DeletingAnUnmergedBranchFailsWithoutForce)
{
    IsolatedGlobalGitConfig global;
    TempRepo temp;
    temp.write(u"a.txt"_s, "a\n");
    temp.commitAll(u"first"_s);
    temp.branch(u"topic"_s);
    temp.checkout(u"topic"_s);
    temp.write(u"b.txt"_s, "b\n");
    temp.commitAll(u"only on topic"_s);
    // Back on main, because git also refuses to delete the checked-out branch, and that would be a
    // different error from the one tested.
    temp.checkout(u"main"_s);
    Preferences preferences(global.folder() + u"/Tovik.ini"_s);
    NativeGitService git(std::make_shared<SubprocessExecutor>(std::nullopt, preferences), preferences);
    RecordingLogSink log;
    BranchesViewModel model(git);
    QCoro::waitFor(model.load(temp.entry()));
    ASSERT_EQ(model.branches().size(), 2);

    const auto topic = std::find_if(model.branches().cbegin(), model.branches().cend(),
                                    [](const BranchEntry &entry) { return entry.name == u"topic"_s; });
    ASSERT_NE(topic, model.branches().cend());
    QCoro::waitFor(model.deleteBranch(*topic, temp.entry()));
    ASSERT_TRUE(model.errorMessage().has_value());
    // These words come from git's own refusal to delete a branch whose commits the current one
    // lacks.
    EXPECT_TRUE(model.errorMessage()->contains(u"not fully merged"_s)) << model.errorMessage()->toStdString();
    EXPECT_EQ(model.branches().size(), 2);
    EXPECT_TRUE(log.lines(u"ui"_s).last().startsWith(u"op=ui.branches.deleteFailed reason="_s));
}
