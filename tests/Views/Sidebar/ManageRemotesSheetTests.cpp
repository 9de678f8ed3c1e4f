#include "Views/Sidebar/ManageRemotesSheet.h"

#include "Models/GitServiceError.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "ViewModels/RemoteListModel.h"
#include "Views/Sidebar/RemoteRowDelegate.h"

#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

RemoteEntry remote(const QString &name, const QString &fetch, const QString &push = {})
{
    return RemoteEntry{name, fetch, push.isEmpty() ? fetch : push};
}

const QList<RemoteEntry> twoRemotes{
    remote(u"origin"_s, u"https://alice:tok@h/r.git"_s),
    remote(u"upstream"_s, u"git@h:o/r.git"_s, u"/srv/r.git"_s),
};

class ManageRemotesSheetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.path = u"/work/repo"_s;
        git.hold(u"listRemotes"_s);
    }

    // Opens the sheet; its first load is held until the test answers it.
    void open()
    {
        auto model = std::make_shared<ManageRemotesSheetModel>(service, repo, &toasts);
        QObject::connect(model.get(), &ManageRemotesSheetModel::remotesChanged, [this] {
            ++changed;
            order.append(u"changed"_s);
        });
        sheet = new ManageRemotesSheet(std::move(model));
        WindowTheme::attach(sheet, &theme.engine());
        QObject::connect(sheet, &QDialog::rejected, [this] { ++dismissed; });
        sheet->show();
    }

    // Answers the newest held load.
    void answerLoad(const QList<RemoteEntry> &remotes)
    {
        git.finish(u"listRemotes"_s, git.heldCount(u"listRemotes"_s) - 1, remotes);
        ASSERT_TRUE(serveEventsUntil([&] { return !sheet || !sheet->isLoading(); }));
    }

    void type(const QString &name, const QString &url)
    {
        sheet->beginAddRemote();
        sheet->nameField()->setText(name);
        sheet->urlField()->setText(url);
    }

    void TearDown() override { delete sheet; }

    FakeGitService git;
    std::shared_ptr<GitServiceProtocol> service{&git, [](GitServiceProtocol *) {}};
    RepoEntry repo;
    TestThemeEngine theme;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    QPointer<ManageRemotesSheet> sheet;
    int dismissed = 0;
    int changed = 0;
    QStringList order;
};

} // namespace

TEST_F(ManageRemotesSheetTest, OpensLoadingThenShowsTheListOrTheEmptyBlock)
{
    open();
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::loading);
    EXPECT_EQ(sheet->size(), QSize(520, 400));
    ASSERT_EQ(git.heldCount(u"listRemotes"_s), 1);
    EXPECT_EQ(git.heldCall(u"listRemotes"_s, 0).arguments, QStringList{u"/work/repo"_s});
    answerLoad(twoRemotes);
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::list);
    EXPECT_EQ(sheet->remotes(), twoRemotes);
    EXPECT_TRUE(sheet->addRemoteButton()->isVisible());
    EXPECT_FALSE(sheet->nameField()->isVisible());

    delete sheet;
    open();
    answerLoad({});
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::empty);
}

TEST_F(ManageRemotesSheetTest, AFailedLoadShowsTheBannerAndASuccessfulAddClearsIt)
{
    open();
    git.fail(u"listRemotes"_s, 0, GitServiceError::commandFailed(u"git remote -v"_s, u"fatal: bad config"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !sheet->isLoading(); }));
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::error);
    ASSERT_TRUE(sheet->loadError().has_value());

    git.hold(u"addRemote"_s);
    type(u"origin"_s, u"https://h/r.git"_s);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_EQ(git.heldCount(u"addRemote"_s), 1);
    git.finish(u"addRemote"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"listRemotes"_s) == 2; }));
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::loading);
    EXPECT_EQ(changed, 0) << "told only after the reload";
    answerLoad({remote(u"origin"_s, u"https://h/r.git"_s)});
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::list);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(sheet->isAddingRemote());
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
    EXPECT_TRUE(sheet->urlField()->text().isEmpty());
    EXPECT_FALSE(sheet->addError().has_value());
}

namespace {

struct AddCase
{
    std::string name;
    QString typedName;
    QString typedURL;
    // Absent: the sheet calls no service and shows no message.
    std::optional<QStringList> call;
    std::optional<QString> refusal;
    std::optional<QString> message;
};

void PrintTo(const AddCase &row, std::ostream *os) { *os << row.name; }

class AddRemote : public ManageRemotesSheetTest, public testing::WithParamInterface<AddCase>
{
};

} // namespace

TEST_P(AddRemote, ChecksTheTrimmedInputBeforeGitAndShowsRefusalsUnderTheForm)
{
    const AddCase &row = GetParam();
    open();
    answerLoad(twoRemotes);
    git.hold(u"addRemote"_s);
    type(row.typedName, row.typedURL);
    EXPECT_EQ(sheet->addButton()->isEnabled(), row.call.has_value() || row.message.has_value());
    // Return in the URL field submits, like Add.
    QTest::keyClick(sheet->urlField(), Qt::Key_Return);

    if (!row.call) {
        EXPECT_EQ(git.heldCount(u"addRemote"_s), 0);
        EXPECT_EQ(sheet->addError(), row.message);
    } else {
        ASSERT_EQ(git.heldCount(u"addRemote"_s), 1);
        EXPECT_EQ(git.heldCall(u"addRemote"_s, 0).arguments, *row.call);
        if (row.refusal) {
            git.fail(u"addRemote"_s, 0, GitServiceError::invalidInput(*row.refusal));
            ASSERT_TRUE(serveEventsUntil([&] { return sheet->addError().has_value(); }));
            EXPECT_EQ(sheet->addError(), row.message);
            EXPECT_EQ(git.heldCount(u"listRemotes"_s), 1) << "no reload";
        }
    }
    EXPECT_TRUE(sheet->isAddingRemote());
    EXPECT_EQ(sheet->nameField()->text(), row.typedName) << "the typed text stays";
    EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AddRemote,
    testing::Values(
        AddCase{"listed_name_with_spaces_and_tab", u"  origin\t"_s, u"https://x/y.git"_s, std::nullopt, std::nullopt,
                u"A remote named 'origin' already exists."_s},
        AddCase{"other_case_goes_to_git", u"Origin"_s, u" https://x/y.git "_s,
                QStringList{u"/work/repo"_s, u"Origin"_s, u"https://x/y.git"_s}, std::nullopt, std::nullopt},
        AddCase{"blank_name", u" \t "_s, u"https://x/y.git"_s, std::nullopt, std::nullopt, std::nullopt},
        AddCase{"blank_url", u"fork"_s, u"\t"_s, std::nullopt, std::nullopt, std::nullopt},
        AddCase{"option_like_url", u"fork"_s, u"-x"_s, QStringList{u"/work/repo"_s, u"fork"_s, u"-x"_s},
                u"URL must not begin with '-': -x"_s, u"Invalid input: URL must not begin with '-': -x"_s},
        AddCase{"refusal_quoting_a_token", u"fork"_s, u"https://bob:secret@h/f.git"_s,
                QStringList{u"/work/repo"_s, u"fork"_s, u"https://bob:secret@h/f.git"_s},
                u"cannot use https://bob:secret@h/f.git"_s, u"Invalid input: cannot use https://h/f.git"_s}),
    [](const testing::TestParamInfo<AddCase> &info) { return info.param.name; });

TEST_F(ManageRemotesSheetTest, CancelClosesAndEmptiesTheFormAndEscapeAndDoneCloseTheSheet)
{
    open();
    answerLoad(twoRemotes);
    type(u"origin"_s, u"u"_s);
    sheet->submitNewRemote();
    ASSERT_TRUE(sheet->addError().has_value());
    QTest::mouseClick(sheet->cancelAddButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isAddingRemote());
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
    EXPECT_FALSE(sheet->addError().has_value());

    type(u"fork"_s, u"u"_s);
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(sheet->isVisible());
    sheet->show();
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 2);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ManageRemotesSheetTest, RemovalClosesTheAlertThenRunsGitThenReloadsThenTells)
{
    open();
    answerLoad(twoRemotes);
    git.hold(u"removeRemote"_s);
    sheet->requestRemoval(twoRemotes.at(1));
    QMessageBox *alert = sheet->removalAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->defaultButton(), alert->escapeButton()) << "Return never removes";
    EXPECT_TRUE(alert->informativeText().contains(u"'upstream'"_s));
    alert->findChild<QPushButton *>(u"alert.confirm"_s)->click();

    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(sheet->remoteToDelete().has_value());
    ASSERT_EQ(git.heldCount(u"removeRemote"_s), 1);
    // With the URL the row showed: a remote pointed elsewhere since is not removed.
    EXPECT_EQ(git.heldCall(u"removeRemote"_s, 0).arguments,
              (QStringList{u"/work/repo"_s, u"upstream"_s, u"git@h:o/r.git"_s}));
    EXPECT_EQ(sheet->contentState(), ManageRemotesSheet::ContentState::list) << "no reload before git is done";

    git.finish(u"removeRemote"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"listRemotes"_s) == 2; }));
    EXPECT_EQ(changed, 0);
    answerLoad({twoRemotes.at(0)});
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

// A removal waits for the fetches and pushes before it: the sheet says so beside its title until
// git has removed the remote.
TEST_F(ManageRemotesSheetTest, ARemovalThatWaitsIsShownUntilItEnds)
{
    open();
    answerLoad(twoRemotes);
    auto *pending = sheet->findChild<QWidget *>(u"remotes.pending"_s);
    auto *text = sheet->findChild<QLabel *>(u"remotes.pending.text"_s);
    ASSERT_NE(pending, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(pending->isVisible());

    git.hold(u"removeRemote"_s);
    sheet->requestRemoval(twoRemotes.at(1));
    sheet->removalAlert()->findChild<QPushButton *>(u"alert.confirm"_s)->click();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"removeRemote"_s) == 1; }));
    EXPECT_TRUE(pending->isVisible());
    EXPECT_EQ(text->text(), u"Removing remote 'upstream'…"_s);
    saveLightAndDarkScreenshots(*sheet, u"manage-remotes-sheet-pending"_s, QSize(520, 400));

    git.finish(u"removeRemote"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return !pending->isVisible(); }));
    answerLoad({twoRemotes.at(0)});
    EXPECT_EQ(changed, 1);
}

TEST_F(ManageRemotesSheetTest, CancellingTheAlertChangesNothingAndAFailedRemovalToasts)
{
    open();
    answerLoad(twoRemotes);
    git.hold(u"removeRemote"_s);
    sheet->requestRemoval(twoRemotes.at(0));
    sheet->removalAlert()->findChild<QPushButton *>(u"alert.cancel"_s)->click();
    EXPECT_FALSE(sheet->remoteToDelete().has_value());
    EXPECT_EQ(git.heldCount(u"removeRemote"_s), 0);

    sheet->requestRemoval(twoRemotes.at(0));
    sheet->removalAlert()->findChild<QPushButton *>(u"alert.confirm"_s)->click();
    git.fail(u"removeRemote"_s, 0,
             GitServiceError::commandFailed(u"git remote remove"_s, u"error: could not lock https://a:b@h/r"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    EXPECT_EQ(toasts.toasts().first().type, ToastType::error);
    EXPECT_TRUE(toasts.toasts().first().message.startsWith(u"Remove remote failed: "_s));
    EXPECT_FALSE(toasts.toasts().first().message.contains(u"a:b@"_s));
    EXPECT_EQ(git.heldCount(u"listRemotes"_s), 1);
    EXPECT_EQ(changed, 0);
}

TEST_F(ManageRemotesSheetTest, AnAddStartedBeforeTheSheetClosesStillTells)
{
    open();
    answerLoad(twoRemotes);
    git.hold(u"addRemote"_s);
    type(u"fork"_s, u"https://h/f.git"_s);
    sheet->submitNewRemote();
    delete sheet;
    git.finish(u"addRemote"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return changed == 1; }));
    EXPECT_EQ(git.heldCount(u"listRemotes"_s), 1) << "no window, no reload";
}

TEST_F(ManageRemotesSheetTest, TheFirstLoadEndsWithTheSheet)
{
    open();
    delete sheet;
    git.finish(u"listRemotes"_s, 0, twoRemotes);
    ManualScheduler::settle();
    EXPECT_EQ(changed, 0);
}

TEST_F(ManageRemotesSheetTest, UrlsAreShownAndCopiedWithoutUserInfo)
{
    open();
    answerLoad(twoRemotes);
    const QAbstractItemModel *model = sheet->listView()->model();
    EXPECT_EQ(model->index(0, 0).data(RemoteListModel::FetchURLRole).toString(), u"https://h/r.git"_s);
    EXPECT_EQ(model->index(0, 0).data(Qt::AccessibleTextRole).toString(), u"origin, https://h/r.git"_s);
    EXPECT_FALSE(model->index(0, 0).data(RemoteListModel::HasPushURLRole).toBool());
    EXPECT_EQ(model->index(1, 0).data(RemoteListModel::FetchURLRole).toString(), u"git@h:o/r.git"_s);
    EXPECT_EQ(model->index(1, 0).data(RemoteListModel::PushURLRole).toString(), u"/srv/r.git"_s);
    EXPECT_EQ(sheet->remotes().at(0).fetchURL, u"https://alice:tok@h/r.git"_s) << "the entry keeps the real URL";

    std::unique_ptr<QMenu> single(sheet->makeContextMenu(0));
    QStringList texts;
    for (QAction *action : single->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(texts, (QStringList{u"Copy Fetch URL"_s, u"-"_s, u"Remove 'origin'"_s}));
    single->actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://h/r.git"_s);

    std::unique_ptr<QMenu> both(sheet->makeContextMenu(1));
    EXPECT_EQ(both->actions().size(), 4);
    both->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"/srv/r.git"_s);
    both->actions().at(3)->trigger();
    ASSERT_TRUE(sheet->removalAlert());
    EXPECT_EQ(sheet->remoteToDelete(), twoRemotes.at(1));
    sheet->removalAlert()->reject();
    EXPECT_FALSE(sheet->remoteToDelete().has_value());
}

TEST_F(ManageRemotesSheetTest, TheTrashButtonOfARowAsksForTheRemoval)
{
    open();
    answerLoad(twoRemotes);
    QListView *list = sheet->listView();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RemoteRowDelegate::removeButtonRect(row).center());
    EXPECT_EQ(sheet->remoteToDelete(), twoRemotes.at(1));
}

TEST_F(ManageRemotesSheetTest, Screenshots)
{
    open();
    answerLoad({remote(u"origin"_s, u"https://alice:tok@github.example.com/tovik/tovik.git"_s),
                remote(u"upstream"_s, u"git@git.example.org:some-very-long-organisation-name/a-rather-long-repository-name.git"_s,
                       u"ssh://git@push.example.org/some-very-long-organisation-name/a-rather-long-repository-name.git"_s),
                remote(u"backup"_s, u"/srv/git/backups/tovik.git"_s)});
    type(u"fork"_s, u"-x"_s);
    sheet->nameField()->setText(u"origin"_s);
    sheet->submitNewRemote();
    saveLightAndDarkScreenshots(*sheet, u"manage-remotes-sheet"_s, QSize(520, 400));

    delete sheet;
    open();
    answerLoad({});
    saveLightAndDarkScreenshots(*sheet, u"manage-remotes-sheet-empty"_s, QSize(520, 400));
}

TEST_F(ManageRemotesSheetTest, AnAddTheServiceDropsIsNeitherAFailureNorASuccess)
{
    open();
    answerLoad(twoRemotes);
    git.hold(u"addRemote"_s);
    type(u"fork"_s, u"https://h/f.git"_s);
    sheet->submitNewRemote();
    ASSERT_EQ(git.heldCount(u"addRemote"_s), 1);
    git.cancel(u"addRemote"_s, 0);
    ManualScheduler::settle();
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(sheet->isAddingRemote());
    EXPECT_FALSE(sheet->addError().has_value());
    EXPECT_EQ(sheet->nameField()->text(), u"fork"_s);
}

TEST_F(ManageRemotesSheetTest, ItsListModelKeepsTheItemModelRulesThroughALoad)
{
    open();
    QAbstractItemModelTester tester(sheet->listView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    answerLoad(twoRemotes);
    ASSERT_EQ(sheet->listView()->model()->rowCount(), 2);
    EXPECT_EQ(sheet->listView()->model()->index(1, 0).data(RemoteListModel::FetchURLRole).toString(), u"git@h:o/r.git"_s);
}
