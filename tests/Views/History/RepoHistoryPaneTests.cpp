/*
 * Tests the history pane by driving its view models and reading back the child widgets, which are
 * found by object name. Two plain suites check static text helpers; the rest share a fixture that
 * loads a small commit graph, builds the pane over the models and changes the selection or the
 * working tree. Git answers, delayed work and time come from the shared graph fixture, so a test
 * must settle the scheduler after a change before it looks at the widgets. Timed behaviour is
 * reached by advancing that scheduler, not by waiting.
 */
#include "Views/History/RepoHistoryPane.h"

#include "Models/DiffResult.h"
#include "Models/TovikTheme.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/History/RepoHistoryAuthorsSection.h"
#include "Views/History/RepoHistoryCommitMessageSection.h"
#include "Views/History/RepoHistoryFileChangesSection.h"
#include "Views/History/RepoHistoryNotificationSection.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

struct InitialsCase
{
    QString name;
    QString initials;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// InitialsCase. A failing case is then reported by its name.
void PrintTo(const InitialsCase &c, std::ostream *os) { *os << c.name.toStdString(); }

class AuthorInitials : public testing::TestWithParam<InitialsCase>
{
};

TEST_P(AuthorInitials, FirstCharactersOfTheFirstTwoWords)
{
    EXPECT_EQ(RepoHistoryAuthorsSection::initials(GetParam().name), GetParam().initials);
}

// The cases fix that letter case is kept ("ada lovelace byron" gives "al", the third word
// dropped), that one word gives one character, and that leading or repeated spaces produce no
// empty words.
INSTANTIATE_TEST_SUITE_P(
    Names, AuthorInitials,
    testing::Values(InitialsCase{u"ada lovelace byron"_s, u"al"_s}, InitialsCase{u"Cher"_s, u"C"_s},
                    InitialsCase{u"   "_s, QString()}, InitialsCase{QString(), QString()},
                    InitialsCase{u"  Grace   Hopper "_s, u"GH"_s},
                    // A letter with a combining accent and a joined emoji are one character each.
                    InitialsCase{u"E\u0301mile Zola"_s, u"E\u0301Z"_s},
                    InitialsCase{u"\U0001F469\u200D\U0001F4BB Dev"_s, u"\U0001F469\u200D\U0001F4BBD"_s}));

TEST(HistoryBanner, CountsEveryChangedFileAndHidesWithoutOne)
{
    // Zero gives no text at all, which is distinct from an empty string.
    EXPECT_EQ(RepoHistoryNotificationSection::bannerText(0), std::nullopt);
    EXPECT_EQ(RepoHistoryNotificationSection::bannerText(1), std::optional(u"1 file(s) changed"_s));
    EXPECT_EQ(RepoHistoryNotificationSection::bannerText(5), std::optional(u"5 file(s) changed"_s));
}

// Each hash is one letter repeated 40 times, so a seven-character short form such as "bbbbbbb"
// still tells which commit is meant.
const QString root = QString(40, u'a');
const QString child = QString(40, u'b');
const QString side = QString(40, u'c');
const QString merge = QString(40, u'd');

// The path doubles as the id, so changes put in one list need different paths to stay distinct.
FileChange workingChange(const QString &path, FileStatusKind status)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = status;
    return change;
}

// The date is counted from the fixture's fixed kNow, not from the real clock, so an age worked out
// against kNow stays the same from run to run.
CommitAuthor author(const QString &name, std::optional<QString> email = std::nullopt)
{
    CommitAuthor a;
    a.name = name;
    a.email = std::move(email);
    a.date = kNow.addDays(-2);
    return a;
}

class HistoryPaneTest : public Test
{
protected:
    // The graph is a diamond: merge has the parents child and side, in that order, and both
    // descend from root. Only merge gets a body and named authors here; the parent order decides
    // which link is number 0 and which is number 1.
    HistoryPaneTest()
    {
        GraphCommit top = commit(merge, {child, side});
        top.subject = u"Merge the history pane"_s;
        top.body = u"Brings in the banner, the message and the authors.\n\nReviewed on the team list."_s;
        top.authors = {author(u"Ada Lovelace"_s, u"ada@example.org"_s), author(u"charles babbage"_s)};
        loadWith({top, commit(child, {root}), commit(side, {root}), commit(root, {})});
    }
    // The pane is destroyed first because it was given pointers to the models. The git calls still
    // pending are then failed and the follow-up work is run while those models are alive.
    ~HistoryPaneTest() override
    {
        pane.reset();
        git->failPending();
        ManualScheduler::settle();
    }

    // Kept out of the constructor so that a test can set the theme or the working changes before
    // the pane exists. The function must return void, because ASSERT_TRUE leaves by a plain
    // return; that return ends build() only, not the test that called it.
    void build()
    {
        pane = std::make_unique<RepoHistoryPane>(&content, &workspace, &model, scheduler);
        WindowTheme::attach(pane.get(), &theme.engine());
        pane->resize(340, 640);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        ManualScheduler::settle();
    }

    // Replaces the working tree's changes.
    void setWorkingChanges(const QList<FileChange> &files)
    {
        content.setFileChanges(files);
        ManualScheduler::settle();
    }

    // Puts a commit with these fields in place of the graph and selects it.
    void showCommit(const GraphCommit &shown)
    {
        // The graph now holds this one commit, so a parent hash it names has no commit of its own
        // in the graph.
        loadWith({shown});
        model.selectCommit(shown.hash);
        ManualScheduler::settle();
    }

    // The search covers all descendants, not just direct children. It gives null when no widget
    // has both this name and this type, which some tests use to prove that a part is absent.
    template<typename T>
    T *part(const QString &name) const
    {
        return pane->findChild<T *>(name);
    }

    // Visibility is judged relative to the pane, so a hidden ancestor below the pane counts as
    // hidden. A name that matches no widget also gives false.
    bool shown(const QString &name) const
    {
        QWidget *widget = part<QWidget>(name);
        return widget && widget->isVisibleTo(pane.get());
    }

    ContentViewModel content;
    WorkspaceViewModel workspace;
    TestThemeEngine theme;
    // Declared after the models and the theme, so that it would be destroyed before them even
    // without the reset in the destructor.
    std::unique_ptr<RepoHistoryPane> pane;
};

TEST_F(HistoryPaneTest, BannerFollowsTheWorkingTreeChanges)
{
    build();
    EXPECT_FALSE(shown(u"history.banner"_s));

    setWorkingChanges({workingChange(u"a.txt"_s, FileStatusKind::tracked(TrackedStatus::unmodified,
                                                                         TrackedStatus::modified))});
    ASSERT_TRUE(shown(u"history.banner"_s));
    EXPECT_EQ(part<QLabel>(u"history.banner.text"_s)->text(), u"1 file(s) changed"_s);

    // Three untracked files and two tracked ones with an added status make 3 + 2 = 5: the banner
    // counts both kinds together.
    QList<FileChange> five;
    for (const QString &path : {u"u1"_s, u"u2"_s, u"u3"_s})
        five.append(workingChange(path, FileStatusKind::untracked()));
    for (const QString &path : {u"s1"_s, u"s2"_s})
        five.append(workingChange(path, FileStatusKind::tracked(TrackedStatus::added, TrackedStatus::unmodified)));
    setWorkingChanges(five);
    EXPECT_EQ(part<QLabel>(u"history.banner.text"_s)->text(), u"5 file(s) changed"_s);

    setWorkingChanges({});
    EXPECT_FALSE(shown(u"history.banner"_s));
}

// The banner warns in the theme's colour for changes, in the scheme of its window, and follows a
// switch of either at once.
TEST_F(HistoryPaneTest, BannerWarnsInTheColourOfTheWindowsTheme)
{
    WindowTheme windowTheme(theme.engine());
    theme->preview(TovikTheme::shoq());
    theme->setColorScheme(ColorScheme::light);
    build();
    setWorkingChanges({workingChange(u"a.txt"_s, FileStatusKind::untracked())});
    ASSERT_TRUE(shown(u"history.banner"_s));
    // A lambda, so that each call reads the label's palette afresh; a stored colour would not show
    // a later switch.
    const auto warning = [this] { return part<QLabel>(u"history.banner.text"_s)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(warning(), TovikTheme::shoq().palette.light.mod);
    // There is no settle between the switch and the check, so the colour has to change within the
    // call itself.
    theme->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(warning(), TovikTheme::shoq().palette.dark.mod);
    // The scheme is still dark from the step before, so the new theme's dark palette is the one
    // expected.
    theme->preview(TovikTheme::aiqyn());
    EXPECT_EQ(warning(), TovikTheme::aiqyn().palette.dark.mod);
}

TEST_F(HistoryPaneTest, GoToChangesSwitchesThePaneAndNothingElse)
{
    build();
    setWorkingChanges({workingChange(u"a.txt"_s, FileStatusKind::untracked())});
    model.selectCommit(child);
    ManualScheduler::settle();
    // Both baselines are taken after settling, so work started by the setup is not blamed on the
    // click. Equal counts afterwards show that the click ran no git status and logged nothing.
    const qint64 statusRuns = git->statusCallCount;
    const qsizetype logged = log.records().size();

    auto *button = part<QPushButton>(u"workspace.go-to-changes"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Go to Changes"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    ManualScheduler::settle();

    EXPECT_EQ(workspace.activeTab(), WorkspaceTab::changes);
    EXPECT_EQ(model.selectedHash(), std::optional(child));
    EXPECT_EQ(content.fileChanges().size(), 1);
    EXPECT_EQ(git->statusCallCount, statusRuns);
    EXPECT_EQ(log.records().size(), logged);
}

struct MessageCase
{
    const char *name;
    QString subject;
    QString body;
};

void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.name; }

// HistoryPaneTest is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class HistoryMessage : public HistoryPaneTest, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(HistoryMessage, ShowsOnlyTheTextsThatAreThereAndAlwaysTheCopyRow)
{
    const MessageCase &c = GetParam();
    build();
    GraphCommit shownCommit = commit(child, {root});
    shownCommit.abbreviatedHash = u"bbbbbbb"_s;
    shownCommit.subject = c.subject;
    shownCommit.body = c.body;
    showCommit(shownCommit);

    // The expected visibility comes from the case itself: "body only" wants the subject hidden and
    // the body shown, "both empty" wants both hidden while the hash and copy button remain.
    EXPECT_EQ(shown(u"history.message.subject"_s), !c.subject.isEmpty());
    EXPECT_EQ(shown(u"history.message.body"_s), !c.body.isEmpty());
    if (!c.subject.isEmpty()) {
        EXPECT_EQ(part<QTextEdit>(u"history.message.subject"_s)->toPlainText(), c.subject);
    }
    if (!c.body.isEmpty()) {
        EXPECT_EQ(part<QTextEdit>(u"history.message.body"_s)->toPlainText(), c.body);
    }
    ASSERT_TRUE(shown(u"history.message.hash"_s));
    EXPECT_EQ(part<QLabel>(u"history.message.hash"_s)->text(), u"Commit: bbbbbbb"_s);
    EXPECT_TRUE(shown(u"history.message.copy"_s));
    EXPECT_EQ(part<QToolButton>(u"history.message.copy"_s)->toolTip(), u"Copy"_s);
}

INSTANTIATE_TEST_SUITE_P(Texts, HistoryMessage,
                         testing::Values(MessageCase{"subject only", u"Fix the parser"_s, QString()},
                                         MessageCase{"body only", QString(), u"Only a body\nof two lines"_s},
                                         MessageCase{"both empty", QString(), QString()},
                                         MessageCase{"both", u"Fix it"_s, u"Because."_s}));

TEST_F(HistoryPaneTest, MessageFollowsTheSelectionAndIgnoresTyping)
{
    build();
    EXPECT_FALSE(shown(u"history.message.hash"_s));
    model.selectCommit(merge);
    ManualScheduler::settle();
    // This pointer is used again after another commit is selected, so the section must refill the
    // same editor and not replace it.
    auto *subject = part<QTextEdit>(u"history.message.subject"_s);
    EXPECT_EQ(subject->toPlainText(), u"Merge the history pane"_s);
    // The body scrolls inside at most 120 px.
    EXPECT_LE(part<QTextEdit>(u"history.message.body"_s)->height(), 120);
    EXPECT_GE(subject->height(), 24);
    EXPECT_LE(subject->height(), 48);

    subject->setFocus();
    QTest::keyClicks(subject, u"typed"_s);
    QTest::keyClick(subject, Qt::Key_Backspace);
    EXPECT_EQ(subject->toPlainText(), u"Merge the history pane"_s);

    model.selectCommit(child);
    ManualScheduler::settle();
    // The text is the default subject from the fixture's commit(), which leaves the body empty, so
    // the body editor has to disappear again.
    EXPECT_EQ(subject->toPlainText(), u"Subject of "_s + child);
    EXPECT_FALSE(shown(u"history.message.body"_s));

    model.setSelectedHash(std::nullopt);
    ManualScheduler::settle();
    EXPECT_FALSE(shown(u"history.message.hash"_s));
    EXPECT_FALSE(shown(u"history.message.subject"_s));
}

TEST_F(HistoryPaneTest, CopyPutsTheFullHashOnTheClipboardAndChecksFor1500ms)
{
    build();
    model.selectCommit(merge);
    ManualScheduler::settle();
    // Overwrites what an earlier test may have left, so the hash found afterwards can only come
    // from this click.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    RepoHistoryCommitMessageSection *message = pane->messageSection();
    auto *copy = part<QToolButton>(u"history.message.copy"_s);

    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), merge);
    EXPECT_TRUE(message->showCopyCheck());
    // The first copy is made at 0 ms and the second at 1000 ms. At 1000 + 499 = 1499 ms the check
    // still shows, and one more millisecond reaches 1500 and clears it, although the second copy
    // is only 500 ms old.
    scheduler.advance(1000);
    EXPECT_TRUE(message->showCopyCheck());
    // Another commit does not reset the check; a second copy does not extend it.
    model.selectCommit(child);
    ManualScheduler::settle();
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), child);
    EXPECT_TRUE(message->showCopyCheck());
    scheduler.advance(499);
    EXPECT_TRUE(message->showCopyCheck());
    scheduler.advance(1);
    EXPECT_FALSE(message->showCopyCheck());
    // The second copy's own reset comes later and finds it already clear.
    scheduler.advance(1000);
    EXPECT_FALSE(message->showCopyCheck());
}

TEST_F(HistoryPaneTest, ParentLinksSelectTheFullParentHash)
{
    build();
    model.selectCommit(merge);
    ManualScheduler::settle();
    ASSERT_TRUE(shown(u"history.parents"_s));
    auto *first = part<QToolButton>(u"history.parent.0"_s);
    auto *second = part<QToolButton>(u"history.parent.1"_s);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text(), u"bbbbbbb"_s);
    EXPECT_EQ(second->text(), u"ccccccc"_s);
    // The links are tool buttons, so a search for labels finds only the caption and the
    // separators: two parents need one comma.
    QStringList labels;
    for (QLabel *label : part<QWidget>(u"history.parents"_s)->findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_EQ(labels, (QStringList{u"Parents:"_s, u","_s}));

    // "Parents:", the buttons and the comma stand 4 apart; a button is its hash padded by 4 left
    // and right and 2 above and below, the hash drawn inside that padding.
    QWidget *row = part<QWidget>(u"history.parents"_s);
    const QList<QLabel *> texts = row->findChildren<QLabel *>();
    ASSERT_EQ(texts.size(), 2);
    const QList<QWidget *> inOrder{texts.first(), first, texts.last(), second};
    // QRect::right() is x + width - 1, hence the extra 1. A widget at x 0 with width 50 has its
    // right at 49, and a neighbour at 54 gives 54 - 49 - 1 = 4.
    for (qsizetype i = 1; i < inOrder.size(); ++i)
        EXPECT_EQ(inOrder.at(i)->x() - inOrder.at(i - 1)->geometry().right() - 1, 4) << "before child " << i;
    const QFontMetricsF mono(first->font());
    // Widget coordinates are used directly as pixel coordinates below, which holds at a device
    // pixel ratio of 1. The pixel at (1, 1) must be free of text, as it stands for the background.
    const QImage image = row->grab().toImage();
    const QRgb background = image.pixel(1, 1);
    int secondInk = -1;
    for (QToolButton *button : {first, second}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->width(), int(std::ceil(mono.horizontalAdvance(button->text()))) + 8);
        EXPECT_EQ(button->height(), int(std::ceil(mono.height())) + 4);
        const QRect area = button->geometry();
        int firstInk = -1;
        int lastInk = -1;
        // Scans column by column. The break leaves only the inner loop, so the first column with a
        // differing pixel sets firstInk and every later one moves lastInk to the right.
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (image.pixel(x, y) != background) {
                    firstInk = firstInk < 0 ? x : firstInk;
                    lastInk = x;
                    break;
                }
            }
        }
        ASSERT_GE(firstInk, 0);
        // The bound is one less than the padding of 4, so a glyph may spill one pixel into it.
        EXPECT_GE(firstInk - area.left(), 3) << "no padding on the left";
        EXPECT_GE(area.right() - lastInk, 3) << "no padding on the right";
        // Overwritten on each pass; the second button comes last in the list, so its value is the
        // one that remains for the click below.
        secondInk = firstInk;
    }

    // The padding takes the click too: just left of the second hash's ink.
    const QPoint atPadding(secondInk - 3, second->geometry().center().y());
    // Asking the row which child lies at the point, instead of clicking the button directly,
    // proves that the padding belongs to the button. The point is then mapped from the row's
    // coordinates to that child's.
    QWidget *hit = row->childAt(atPadding);
    ASSERT_NE(hit, nullptr) << "the click falls beside the button";
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(row, atPadding));
    ManualScheduler::settle();
    EXPECT_EQ(model.selectedHash(), std::optional(side));
    ASSERT_TRUE(model.selectedCommit());
    EXPECT_EQ(model.selectedCommit()->hash, side);

    model.selectCommit(root);
    ManualScheduler::settle();
    EXPECT_FALSE(shown(u"history.parents"_s));
}

struct AuthorsCase
{
    int count;
    bool scrolls;
};

class HistoryAuthors : public HistoryPaneTest, public testing::WithParamInterface<AuthorsCase>
{
};

TEST_P(HistoryAuthors, ScrollFromFourAuthorsWithADividerBetweenRows)
{
    build();
    GraphCommit many = commit(child, {root});
    CommitAuthors authors;
    // Author 0 has no e-mail and the others do, so four authors give four rows, three dividers and
    // three e-mail labels, and a single author gives no divider and no e-mail label.
    for (int i = 0; i < GetParam().count; ++i)
        authors.append(author(u"Author %1"_s.arg(i), i == 0 ? std::nullopt : std::optional(u"a%1@example.org"_s.arg(i))));
    many.authors = authors;
    showCommit(many);

    EXPECT_EQ(pane->findChildren<QWidget *>(u"history.author"_s).size(), GetParam().count);
    EXPECT_EQ(pane->findChildren<QWidget *>(u"history.author.divider"_s).size(), GetParam().count - 1);
    // The first author has no e-mail.
    EXPECT_EQ(pane->findChildren<QLabel *>(u"history.author.email"_s).size(), GetParam().count - 1);
    // The scroll area is expected to exist only in the four-author case; for one or three authors
    // the lookup must return null.
    auto *scroll = part<QScrollArea>(u"history.authors.scroll"_s);
    EXPECT_EQ(scroll != nullptr, GetParam().scrolls);
    if (scroll) {
        EXPECT_LE(scroll->height(), RepoHistoryAuthorsSection::maximumScrolledHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, HistoryAuthors,
                         testing::Values(AuthorsCase{1, false}, AuthorsCase{3, false}, AuthorsCase{4, true}));

TEST_F(HistoryPaneTest, AnAvatarAddressIsNeverFetched)
{
    build();
    GraphCommit withAvatar = commit(child, {root});
    CommitAuthor ada = author(u"Ada Lovelace"_s);
    ada.avatar = u"https://example.invalid/a.png"_s;
    withAvatar.authors = {ada};
    showCommit(withAvatar);

    auto *badge = part<QLabel>(u"history.author.initials"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), u"AL"_s);
    EXPECT_EQ(badge->size(), QSize(32, 32));
    EXPECT_TRUE(badge->pixmap().isNull());
    // Looks through every object below the pane for a class name containing "Network", such as
    // QNetworkAccessManager. An object without a parent in the pane would not be found here.
    for (QObject *object : pane->findChildren<QObject *>())
        EXPECT_FALSE(QByteArray(object->metaObject()->className()).contains("Network"));
}

TEST_F(HistoryPaneTest, NoCommitSelectedKeepsTheBannerAndTheDividers)
{
    build();
    setWorkingChanges({workingChange(u"a.txt"_s, FileStatusKind::untracked())});
    EXPECT_TRUE(shown(u"history.banner"_s));
    EXPECT_FALSE(shown(u"history.message.hash"_s));
    EXPECT_FALSE(shown(u"history.parents"_s));
    EXPECT_FALSE(shown(u"history.files.header"_s));
}

TEST_F(HistoryPaneTest, Renders)
{
    // Set before build(), unlike in the other tests, so the pane has to pick up changes that were
    // there before it.
    setWorkingChanges({workingChange(u"a.txt"_s, FileStatusKind::untracked()),
                       workingChange(u"b.txt"_s, FileStatusKind::untracked())});
    build();
    model.selectCommit(merge);
    ManualScheduler::settle();
    // The file changes of a selected commit are requested only after this delay, so time must move
    // on before there is a diff call to answer.
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    FileDiff added;
    added.newPath = u"src/Views/History/RepoHistoryPane.cpp"_s;
    added.status = DiffStatus::added;
    FileDiff changed;
    changed.oldPath = changed.newPath = u"src/Views/Workspace/Container.cpp"_s;
    DiffResult result;
    result.files = {added, changed};
    // The index of the last held diff call is the count minus one: with two held calls, call 1 is
    // answered.
    git->finish(u"diff"_s, git->heldCount(u"diff"_s) - 1, result);
    ManualScheduler::settle();
    saveLightAndDarkScreenshots(*pane, u"history-pane"_s, QSize(340, 640));
    EXPECT_TRUE(shown(u"history.files.list"_s));
}

} // namespace
