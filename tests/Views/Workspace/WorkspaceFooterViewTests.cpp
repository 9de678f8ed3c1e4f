/*
 * Checks the footer's git line, its version label and the badge of added and deleted lines. The
 * first tests call the text functions and the badge alone. The fixture tests build a footer over a
 * workspace model and a preferences file in a temporary folder, where gitBinaryPath names the
 * program to ask for its version. That answer arrives through the event loop, so a test sets the
 * preference first, then builds and shows the footer, and waits before it reads the label.
 */
#include "Views/Workspace/WorkspaceFooterView.h"

#include "Services/Preferences.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Workspace/BranchDiffStatView.h"

#include "support/EventLoop.h"
#include "support/FakeGit.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct GitInfoCase
{
    std::optional<QString> versionOutput;
    QString path;
    QString expected;
};

class GitInfoLineTest : public testing::TestWithParam<GitInfoCase>
{
};

TEST_P(GitInfoLineTest, TrimsAndDropsTheVersionPrefix)
{
    const GitInfoCase &c = GetParam();
    EXPECT_EQ(WorkspaceFooterView::gitInfoLine(c.versionOutput, c.path), c.expected);
}

// Whitespace at both ends goes, the line break included, and a text without the prefix is taken as
// it stands. The prefix goes as often as it is repeated: "git version git version 2" leaves just
// "2".
INSTANTIATE_TEST_SUITE_P(
    Versions, GitInfoLineTest,
    testing::Values(GitInfoCase{u"git version 2.45.1\n"_s, u"/usr/bin/git"_s, u"git 2.45.1 \u2014 /usr/bin/git"_s},
                    GitInfoCase{std::nullopt, u"/usr/bin/git"_s, u"git unknown \u2014 /usr/bin/git"_s},
                    GitInfoCase{u"2.45.1"_s, u"/opt/git"_s, u"git 2.45.1 \u2014 /opt/git"_s},
                    GitInfoCase{u"git version git version 2"_s, u"/opt/git"_s, u"git 2 \u2014 /opt/git"_s},
                    // Only the exact prefix goes: the trailing text of a vendor build stays.
                    GitInfoCase{u"  git version 2.39.5 (Apple Git-154)\r\n"_s, u"/usr/bin/git"_s,
                                u"git 2.39.5 (Apple Git-154) \u2014 /usr/bin/git"_s}));

TEST(WorkspaceFooterVersionText, NamesTheVersionOrAQuestionMark)
{
    EXPECT_EQ(WorkspaceFooterView::versionText(u"0.1.0"_s), u"Tovik v0.1.0"_s);
    EXPECT_EQ(WorkspaceFooterView::versionText(QString()), u"Tovik v?"_s);
}

TEST(BranchDiffStatView, ShowsBothCountsInTheThemeColours)
{
    TestThemeEngine theme;
    // Zero keeps its sign on both sides, and the texts are right before a theme is attached.
    BranchDiffStatView zero(0, 0);
    EXPECT_EQ(zero.additionsLabel()->text(), u"+0"_s);
    EXPECT_EQ(zero.deletionsLabel()->text(), u"-0"_s);

    BranchDiffStatView badge(12, 3);
    WindowTheme::attach(&badge, &theme.engine());
    EXPECT_EQ(badge.additionsLabel()->text(), u"+12"_s);
    EXPECT_EQ(badge.deletionsLabel()->text(), u"-3"_s);
    // The expected colours come from the engine's own current theme, so the test holds for
    // whichever theme that is.
    const GeneralColors &general = theme->currentTheme().colors.general;
    EXPECT_EQ(badge.additionsLabel()->palette().color(QPalette::WindowText), general.diffAdditionsStat.color());
    EXPECT_EQ(badge.deletionsLabel()->palette().color(QPalette::WindowText), general.diffDeletionsStat.color());
    EXPECT_EQ(badge.additionsLabel()->font(), textStyleFont(TextStyle::caption, true));

    badge.setCounts(0, 7);
    EXPECT_EQ(badge.additionsLabel()->text(), u"+0"_s);
    EXPECT_EQ(badge.deletionsLabel()->text(), u"-7"_s);
}

// A footer over a preferences file of its own, whose git setting names a fake git.
class WorkspaceFooterViewTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test meets a null preferences
    // pointer.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
    }

    // Shows the footer and waits for its git line.
    void showAndWait(WorkspaceFooterView &footer)
    {
        footer.resize(700, 25);
        footer.show();
        // On failure ASSERT_TRUE returns from this helper only, which therefore has to return
        // void; the calling test goes on to its next line.
        ASSERT_TRUE(serveEventsUntil([&] { return !footer.gitInfo().isEmpty(); }));
    }

    // Members are destroyed in reverse order, so the preferences go before the folder that holds
    // their file. A footer is local to its test and goes before all of these.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    WorkspaceViewModel workspace;
    TestThemeEngine theme;
};

TEST_F(WorkspaceFooterViewTest, ShowsTheVersionOfTheConfiguredGit)
{
    FakeGit::Behaviour behaviour;
    // With this off, the script has no ready reply to --version and prints `out` instead, so the
    // test decides the version.
    behaviour.answersVersion = false;
    behaviour.out = "git version 2.45.1\n";
    FakeGit git(behaviour);
    preferences->setValue(u"gitBinaryPath"_s, git.path());

    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    // Building the footer must not fill the line yet. isHidden() asks about the label itself,
    // whereas isVisible() would be false for any child of a window not yet shown.
    EXPECT_TRUE(footer.gitInfo().isEmpty());
    EXPECT_TRUE(footer.gitInfoLabel()->isHidden());
    showAndWait(footer);

    const QString expected = u"git 2.45.1 \u2014 "_s + git.path();
    EXPECT_EQ(footer.gitInfoLabel()->text(), expected);
    EXPECT_EQ(footer.gitInfoLabel()->toolTip(), expected);
    EXPECT_TRUE(footer.gitInfoLabel()->isVisible());
    EXPECT_EQ(git.lastInvocation().args, QStringList{u"--version"_s});
}

TEST_F(WorkspaceFooterViewTest, AGitThatCannotStartShowsUnknown)
{
    // Nothing exists at this path, so no process can start. The line must still appear, naming the
    // path that was tried, or the wait would run out.
    const QString missing = dir.filePath(u"no-such-git"_s);
    preferences->setValue(u"gitBinaryPath"_s, missing);

    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    showAndWait(footer);

    EXPECT_EQ(footer.gitInfoLabel()->text(), u"git unknown \u2014 "_s + missing);
}

TEST_F(WorkspaceFooterViewTest, ReadsTheGitSettingAgainOnEveryShowing)
{
    FakeGit::Behaviour first;
    first.answersVersion = false;
    first.out = "git version 2.40.0\n";
    FakeGit oldGit(first);
    // The copy keeps answersVersion off, so the two fakes differ only in the version they print.
    FakeGit::Behaviour second = first;
    second.out = "git version 2.47.2\n";
    FakeGit newGit(second);
    preferences->setValue(u"gitBinaryPath"_s, oldGit.path());

    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    showAndWait(footer);
    ASSERT_EQ(footer.gitInfo(), u"git 2.40.0 \u2014 "_s + oldGit.path());

    preferences->setValue(u"gitBinaryPath"_s, newGit.path());
    footer.hide();
    footer.show();
    // Waits for the new version and not just for some text: the line from the first showing could
    // satisfy showAndWait() at once.
    ASSERT_TRUE(serveEventsUntil([&] { return footer.gitInfo().contains(u"2.47.2"_s); }));
    EXPECT_EQ(footer.gitInfo(), u"git 2.47.2 \u2014 "_s + newGit.path());
}

TEST_F(WorkspaceFooterViewTest, TheBadgeFollowsTheWorkspaceModelAtOnce)
{
    // Set before the footer exists, so the badge has to take its first counts from the model and
    // not only from later changes.
    workspace.setBranchAdditions(5);
    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    EXPECT_EQ(footer.badge()->additionsLabel()->text(), u"+5"_s);
    EXPECT_EQ(footer.badge()->deletionsLabel()->text(), u"-0"_s);

    workspace.setBranchDeletions(9);
    workspace.setBranchAdditions(0);
    // No events are served between the setters and these checks, so the badge has to be updated
    // within the setter calls.
    EXPECT_EQ(footer.badge()->additionsLabel()->text(), u"+0"_s);
    EXPECT_EQ(footer.badge()->deletionsLabel()->text(), u"-9"_s);
}

TEST_F(WorkspaceFooterViewTest, VersionLabelNamesTheApplicationVersion)
{
    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    // Compared through versionText(), so the test holds for any application version the test
    // program sets, or none.
    EXPECT_EQ(footer.versionLabel()->text(), WorkspaceFooterView::versionText(QCoreApplication::applicationVersion()));
}

TEST_F(WorkspaceFooterViewTest, Screenshot)
{
    // A fixed path keeps the temporary folder's random name out of the picture. The version shown
    // is that of the machine's own git, or "unknown" if none starts there.
    preferences->setValue(u"gitBinaryPath"_s, u"/usr/bin/git"_s);
    workspace.setBranchAdditions(128);
    workspace.setBranchDeletions(42);
    WorkspaceFooterView footer(&workspace, *preferences);
    WindowTheme::attach(&footer, &theme.engine());
    showAndWait(footer);
    saveLightAndDarkScreenshots(footer, u"workspace-footer"_s, QSize(720, 25));
}

} // namespace
