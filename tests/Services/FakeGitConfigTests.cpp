/*
 * Checks that FakeGitConfig records calls in order, throws only for the operation and key it was
 * told to fail, and keeps the values of each scope apart.
 */
#include "support/FakeGitConfig.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The double the settings are tested with: it must record what they asked and fail on request.
TEST(FakeGitConfig, RecordsCallsAndFailsOnlyWhereTold)
{
    FakeGitConfig config;
    RepoEntry repo;
    repo.path = u"/r"_s;
    config.fail(FakeGitConfig::Operation::set, u"user.name"_s, ProcessLaunchError(u"gone"_s));

    // The refused call is still recorded, as the list below shows, but it stores nothing: the get
    // that follows finds no value.
    EXPECT_THROW(config.set(u"user.name"_s, u"Ada"_s, GitConfigScope::global, std::nullopt).waitForFinished(),
                 ProcessLaunchError);
    config.set(u"user.email"_s, u"a@x"_s, GitConfigScope::local, repo).waitForFinished();
    EXPECT_EQ(config.get(u"user.name"_s, GitConfigScope::global, std::nullopt).result(), std::nullopt);

    using Call = FakeGitConfig::Call;
    EXPECT_EQ(config.calls(),
              (QList<Call>{{FakeGitConfig::Operation::set, u"user.name"_s, u"Ada"_s, GitConfigScope::global, {}},
                           {FakeGitConfig::Operation::set, u"user.email"_s, u"a@x"_s, GitConfigScope::local, u"/r"_s},
                           {FakeGitConfig::Operation::get, u"user.name"_s, {}, GitConfigScope::global, {}}}));
    EXPECT_EQ(config.value(u"user.email"_s, GitConfigScope::local), u"a@x"_s);
    // Without a scope the local value is not seen, while the name set globally at the end is.
    EXPECT_EQ(config.value(u"user.email"_s), std::nullopt);

    // The same call that threw before now succeeds and stores its value.
    config.clearFailures();
    config.set(u"user.name"_s, u"Ada"_s, GitConfigScope::global, std::nullopt).waitForFinished();
    EXPECT_EQ(config.value(u"user.name"_s), u"Ada"_s);
}
