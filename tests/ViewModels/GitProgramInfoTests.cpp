/*
 * Checks that GitProgramInfo answers with the path of the configured git and the version text it
 * prints, or with no text when that git cannot be started. The path comes from Preferences at the
 * moment of the query and the answer arrives later through the event loop, so the tests query
 * first and serve events afterwards. When two queries overlap, only the newer one may answer.
 */
#include "ViewModels/GitProgramInfo.h"

#include "Services/Preferences.h"

#include "support/EventLoop.h"
#include "support/FakeGit.h"
#include "support/ProcessGate.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

FakeGit::Behaviour answering(const QByteArray &version, const QString &gate = {})
{
    FakeGit::Behaviour behaviour;
    behaviour.answersVersion = false;
    behaviour.out = version;
    behaviour.gate = gate;
    return behaviour;
}

class GitProgramInfoTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Comes before preferences, whose file lies in this folder, and so outlives it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"prefs.ini"_s)};
    GitProgramInfo info{preferences};
    int answers = 0;
};

} // namespace

TEST_F(GitProgramInfoTest, AnswersWithTheConfiguredGitAndItsVersionOrNoneWhenItCannotStart)
{
    QObject::connect(&info, &GitProgramInfo::answered, [this] { ++answers; });
    FakeGit git(answering("git version 2.45.1\n"));
    preferences.setValue(u"gitBinaryPath"_s, git.path());
    info.query();
    EXPECT_EQ(info.answer(), std::nullopt);
    ASSERT_TRUE(serveEventsUntil([&] { return answers == 1; }));
    EXPECT_EQ(info.answer(), (GitProgramInfo::Answer{git.path(), u"git version 2.45.1"_s}));
    EXPECT_EQ(git.lastInvocation().args, QStringList{u"--version"_s});

    const QString missing = dir.filePath(u"no-such-git"_s);
    preferences.setValue(u"gitBinaryPath"_s, missing);
    info.query();
    ASSERT_TRUE(serveEventsUntil([&] { return answers == 2; }));
    EXPECT_EQ(info.answer(), (GitProgramInfo::Answer{missing, std::nullopt}));
}

TEST_F(GitProgramInfoTest, AnOlderQueryAnsweringLastIsDropped)
{
    ProcessGate gate(dir.filePath(u"gate"_s));
    FakeGit slow(answering("git version 2.40.0\n", gate.path()));
    FakeGit quick(answering("git version 2.47.2\n"));
    preferences.setValue(u"gitBinaryPath"_s, slow.path());
    info.query();
    // The slow git has to be running before the second query starts, or the two would not overlap.
    gate.waitForChild();
    preferences.setValue(u"gitBinaryPath"_s, quick.path());
    info.query();
    ASSERT_TRUE(serveEventsUntil([&] { return info.answer().has_value(); }));
    EXPECT_EQ(info.answer()->gitPath, quick.path());

    // Connected only after the quick answer is in, so a count above 0 could only come from the
    // late one.
    QObject::connect(&info, &GitProgramInfo::answered, [this] { ++answers; });
    gate.release();
    settleGitWork();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(info.answer()->versionOutput, u"git version 2.47.2"_s);
}
