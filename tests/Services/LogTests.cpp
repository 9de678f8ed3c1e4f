#include "Support/Log.h"

#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Log, CategoriesCarryTheBundleIdentifier)
{
    const std::vector<std::pair<const Log::Logger *, const char *>> loggers = {
        {&Log::git(), "git"},         {&Log::parser(), "parser"}, {&Log::repo(), "repo"},
        {&Log::refs(), "refs"},       {&Log::staging(), "staging"}, {&Log::diff(), "diff"},
        {&Log::ops(), "ops"},         {&Log::graph(), "graph"},   {&Log::watcher(), "watcher"},
        {&Log::auth(), "auth"},       {&Log::app(), "app"},       {&Log::ui(), "ui"},
    };
    for (const auto &[logger, area] : loggers)
        EXPECT_EQ(QString::fromLatin1(logger->category().categoryName()),
                  u"com.tovik.Tovik."_s + QString::fromLatin1(area));
}

TEST(Log, EachPlaceholderKindReachesTheSink)
{
    RecordingLogSink sink;
    Log::git().debug("op=git.execute.start nonce=%llu", quint64(7));
    Log::staging().info("discardChanges: %s includeStaged=%{bool}d in %s", u"a.txt"_s, true, u"/r"_s);
    Log::app().error("op=menu.fetch reason=%{public}s", u"git fetch failed: boom"_s);
    Log::watcher().debug("init: watching %ld paths, debounce=%fs", qsizetype(3), 0.5);
    Log::parser().debug("parseBranches: %d branches, 100%% done", 2);

    const auto records = sink.records();
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].category, u"com.tovik.Tovik.git"_s);
    EXPECT_EQ(records[0].level, Log::Level::debug);
    EXPECT_EQ(records[0].text, u"op=git.execute.start nonce=7"_s);
    EXPECT_EQ(records[1].level, Log::Level::info);
    EXPECT_EQ(records[1].text, u"discardChanges: <private> includeStaged=true in <private>"_s);
    EXPECT_EQ(records[2].level, Log::Level::error);
    EXPECT_EQ(records[2].text, u"op=menu.fetch reason=git fetch failed: boom"_s);
    EXPECT_EQ(records[3].text, u"init: watching 3 paths, debounce=0.500000s"_s);
    EXPECT_EQ(records[4].text, u"parseBranches: 2 branches, 100% done"_s);
}

TEST(Log, PrivateValuesAreShownOnlyWhenSwitchedOn)
{
    RecordingLogSink sink;
    Log::setShowsPrivateData(true);
    Log::repo().debug("open: %s", u"/home/jo/repo"_s);
    Log::setShowsPrivateData(false);
    Log::repo().debug("open: %s", u"/home/jo/repo"_s);
    EXPECT_EQ(sink.lines(u"repo"_s), (QStringList{u"open: /home/jo/repo"_s, u"open: <private>"_s}));
}

TEST(Log, MissingValuesLeaveThePlaceholder)
{
    EXPECT_EQ(Log::format("a=%ld b=%s", {Log::Arg(1)}, true), u"a=1 b=%s"_s);
    EXPECT_EQ(Log::format("%{bool}d %{bool}d", {Log::Arg(false), Log::Arg(0)}, true), u"false false"_s);
}

struct OptionsCase
{
    const char *format;
    Log::Arg value;
    bool showPrivate;
    QString expected;
};

class LogOptions : public testing::TestWithParam<OptionsCase>
{
};

TEST_P(LogOptions, ReadsEveryOptionOfAPlaceholder)
{
    const OptionsCase &row = GetParam();
    EXPECT_EQ(Log::format(row.format, {row.value}, row.showPrivate), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogOptions,
    testing::Values(OptionsCase{"v=%{bool}d", Log::Arg(true), false, u"v=true"_s},
                    OptionsCase{"v=%{bool,public}d", Log::Arg(true), false, u"v=true"_s},
                    OptionsCase{"v=%{bool,public}d", Log::Arg(false), false, u"v=false"_s},
                    OptionsCase{"v=%{public, bool}d", Log::Arg(true), false, u"v=true"_s},
                    OptionsCase{"v=%{public}d", Log::Arg(1), false, u"v=1"_s},
                    OptionsCase{"v=%{public}s", Log::Arg(u"x"_s), false, u"v=x"_s},
                    OptionsCase{"v=%{private,public}s", Log::Arg(u"x"_s), false, u"v=x"_s},
                    OptionsCase{"v=%{private}s", Log::Arg(u"x"_s), false, u"v=<private>"_s},
                    OptionsCase{"v=%{bool}s", Log::Arg(u"x"_s), false, u"v=<private>"_s},
                    OptionsCase{"v=%{publicity}s", Log::Arg(u"x"_s), false, u"v=<private>"_s}));

TEST(Log, LazyValuesAreComputedOnlyWhenTheLineIsWritten)
{
    int computed = 0;
    auto value = [&computed] {
        ++computed;
        return u"x"_s;
    };
    // Debug lines are off without a sink's rules.
    Log::diff().debug("lazy %{public}s", Log::lazy(value));
    EXPECT_EQ(computed, 0);
    {
        RecordingLogSink sink;
        Log::diff().debug("lazy %{public}s", Log::lazy(value));
        EXPECT_EQ(computed, 1);
        EXPECT_EQ(sink.lines(u"diff"_s), QStringList{u"lazy x"_s});
    }
}
