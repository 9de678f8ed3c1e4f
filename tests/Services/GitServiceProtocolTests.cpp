/*
 * Checks that the short overloads of the git interface only delegate: calls go in through a
 * GitServiceProtocol reference, and a strict mock underneath records which full overload they
 * reach, with which arguments, and what future comes back.
 */
#include "Services/GitServiceProtocol.h"

#include "Models/GitServiceError.h"
#include "support/GitServiceProtocolMock.h"
#include "support/ModelPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing::_;
using testing::Return;

namespace {

RepoEntry repoAt(const QString &path)
{
    RepoEntry entry;
    entry.path = path;
    entry.gitDirPath = path + u"/.git"_s;
    entry.currentBranch = u"main"_s;
    return entry;
}

} // namespace

// Each short form reaches its full requirement with the same arguments and its one fixed value.
TEST(GitServiceShortForms, ForwardWithTheirFixedValue)
{
    testing::StrictMock<GitServiceProtocolMock> mock;
    GitServiceProtocol &git = mock;
    const RepoEntry repo = repoAt(u"/r"_s);

    // The calls below must arrive in exactly this order, and the strict mock fails the test on any
    // call not listed.
    testing::InSequence order;
    EXPECT_CALL(mock, stashSave(repo, std::optional<QString>(u"wip"_s), true));
    EXPECT_CALL(mock, stashSave(repo, std::optional<QString>(), true));
    EXPECT_CALL(mock, createBranch(repo, u"topic"_s, std::optional<QString>()));
    EXPECT_CALL(mock, discardChanges(repo, u"a.txt"_s, false));
    EXPECT_CALL(mock, fetch(repo, u"origin"_s, false));
    // Any context matches here; the repository and the empty optional are what is checked.
    EXPECT_CALL(mock, diff(repo, _, std::optional<int>()));

    git.stashSave(repo, u"wip"_s);
    git.stashSave(repo, std::nullopt);
    git.createBranch(repo, u"topic"_s);
    git.discardChanges(repo, u"a.txt"_s);
    git.fetch(repo, u"origin"_s);
    git.diff(repo, DiffContext{});
}

TEST(GitServiceShortForms, HandBackTheFullFormsFuture)
{
    testing::StrictMock<GitServiceProtocolMock> mock;
    const RepoEntry repo = repoAt(u"/r"_s);
    // The future is already finished with an error, so the wait below returns at once by
    // rethrowing it.
    EXPECT_CALL(mock, fetch(repo, u"origin"_s, false))
        .WillOnce(Return(QtFuture::makeExceptionalFuture<void>(
            GitServiceError::commandFailed(u"fetch"_s, u"fatal: unable to access\n"_s))));

    // Calling through the interface type finds the short form even where the mock's own fetch
    // would hide it.
    QFuture<void> future = static_cast<GitServiceProtocol &>(mock).fetch(repo, u"origin"_s);
    try {
        future.waitForFinished();
        FAIL() << "the fetch succeeded";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(), u"git fetch failed: fatal: unable to access\n"_s);
    }
}
