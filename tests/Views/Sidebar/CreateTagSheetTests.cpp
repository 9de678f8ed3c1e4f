#include "Views/Sidebar/CreateTagSheet.h"

#include "Models/GitServiceError.h"
#include "ViewModels/CommitPickerModel.h"
#include "ViewModels/CreateTagSheetModel.h"
#include "Views/Common/DisclosureGroup.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"

#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<CommitEntry> commits(int count)
{
    QList<CommitEntry> list;
    for (int i = 0; i < count; ++i) {
        CommitEntry entry;
        entry.hash = QString::number(i).rightJustified(40, u'a');
        entry.abbreviatedHash = entry.hash.left(7);
        entry.subject = u"Commit number "_s + QString::number(i);
        list.append(entry);
    }
    return list;
}

struct TagSubmitCase
{
    std::string name;
    QString typed;
    std::optional<QString> rejection;
};

void PrintTo(const TagSubmitCase &row, std::ostream *os) { *os << row.name; }

class TagRules : public testing::TestWithParam<TagSubmitCase>
{
};

} // namespace

TEST_P(TagRules, ListEveryBrokenRuleBehindTheFixedPrefix)
{
    EXPECT_EQ(CreateTagSheet::rejectionFor(GetParam().typed), GetParam().rejection);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TagRules,
    testing::Values(TagSubmitCase{"space", u"a b"_s, u"Invalid tag name: containsSpace"_s},
                    TagSubmitCase{"dash_and_dot", u"-x."_s, u"Invalid tag name: startsWithDash, endsWithDot"_s},
                    TagSubmitCase{"final_line_break", u"v1\n"_s, u"Invalid tag name: containsInvalidCharacter(\"\\n\")"_s},
                    TagSubmitCase{"valid", u"v1.0"_s, std::nullopt}),
    [](const testing::TestParamInfo<TagSubmitCase> &info) { return info.param.name; });

namespace {

struct CreatedTag
{
    QString name;
    std::optional<QString> hash;
    std::optional<QString> message;
};

class CreateTagSheetTest : public testing::Test
{
protected:
    void open(const std::optional<CommitEntry> &commit = std::nullopt)
    {
        repo.path = u"/r"_s;
        sheet = std::make_unique<CreateTagSheet>(std::make_unique<CreateTagSheetModel>(service, repo, commit));
        WindowTheme::attach(sheet.get(), &theme.engine());
        QObject::connect(
            sheet.get(), &CreateTagSheet::createRequested,
            [this](const QString &name, const std::optional<QString> &hash, const std::optional<QString> &message) {
                created.append({name, hash, message});
            });
        QObject::connect(sheet.get(), &QDialog::rejected, [this] { ++cancelled; });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->activateWindow();
    }

    void loaded()
    {
        ASSERT_TRUE(serveEventsUntil([&] { return !sheet->isLoadingCommits(); }));
    }

    FakeGitService git;
    std::shared_ptr<GitServiceProtocol> service{&git, [](GitServiceProtocol *) {}};
    RepoEntry repo;
    TestThemeEngine theme;
    std::unique_ptr<CreateTagSheet> sheet;
    QList<CreatedTag> created;
    int cancelled = 0;
};

} // namespace

TEST_F(CreateTagSheetTest, TrimsTheNameAndMessageAndCallsOnce)
{
    git.commitEntries = commits(3);
    open();
    loaded();
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), u" \t "_s);
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(sheet->validationErrorMessage().has_value());

    sheet->nameField()->setText(u"  v1.0  "_s);
    sheet->messageField()->setText(u"   "_s);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_EQ(created.size(), 1) << "the field and the default button are one press";
    EXPECT_EQ(created.first().name, u"v1.0"_s);
    EXPECT_EQ(created.first().hash, std::nullopt);
    EXPECT_EQ(created.first().message, std::nullopt);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(CreateTagSheetTest, ARejectedNameShowsTheRulesUntilTheNextKeystroke)
{
    open();
    QTest::keyClicks(sheet->nameField(), u"a b"_s);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(sheet->validationLabel()->text(), u"Invalid tag name: containsSpace"_s);
    EXPECT_TRUE(sheet->validationLabel()->isVisible());
    EXPECT_EQ(sheet->validationLabel()->palette().color(QPalette::WindowText), theme->tokens().del)
        << "the theme's red";
    QTest::keyClicks(sheet->nameField(), u"c"_s);
    EXPECT_FALSE(sheet->validationErrorMessage().has_value());
    EXPECT_FALSE(sheet->validationLabel()->isVisible());

    sheet->nameField()->setText(u"v2"_s);
    sheet->messageField()->setText(u"  Release 1 "_s);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().message, u"Release 1"_s);
}

TEST_F(CreateTagSheetTest, ThePickerOffersHeadAndTheLastFiftyCommits)
{
    git.commitEntries = commits(60);
    git.hold(u"commitHistory"_s);
    open();
    EXPECT_TRUE(sheet->isLoadingCommits());
    ASSERT_EQ(git.heldCount(u"commitHistory"_s), 1);
    EXPECT_EQ(git.heldCall(u"commitHistory"_s, 0).arguments, (QStringList{u"/r"_s, u"50"_s}));
    git.finish(u"commitHistory"_s, 0, commits(60).mid(0, 50));
    loaded();
    QListView *picker = sheet->picker();
    ASSERT_EQ(picker->model()->rowCount(), 51);
    EXPECT_EQ(picker->model()->index(0, 0).data(CommitPickerModel::HashLabelRole).toString(), u"HEAD"_s);
    EXPECT_EQ(picker->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              u"Selected commit HEAD: Current HEAD"_s);

    sheet->advancedGroup()->setExpanded(true);
    picker->scrollTo(picker->model()->index(3, 0));
    QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, picker->visualRect(picker->model()->index(3, 0)).center());
    ASSERT_TRUE(sheet->selectedCommit().has_value());
    EXPECT_EQ(sheet->selectedCommit()->hash, commits(60).at(2).hash);
    sheet->advancedGroup()->setExpanded(false);
    sheet->nameField()->setText(u"v3"_s);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().hash, commits(60).at(2).hash) << "the full hash";

    sheet->selectPickerRow(0);
    EXPECT_FALSE(sheet->selectedCommit().has_value());
}

TEST_F(CreateTagSheetTest, AFailedLoadLeavesOnlyCurrentHeadSilently)
{
    git.hold(u"commitHistory"_s);
    open();
    git.fail(u"commitHistory"_s, 0, GitServiceError::commandFailed(u"git log"_s, u"fatal: bad"_s));
    loaded();
    EXPECT_EQ(sheet->picker()->model()->rowCount(), 1);
    EXPECT_FALSE(sheet->validationErrorMessage().has_value());
}

enum class Dismissal { escape, cancelButton };

class CreateTagSheetDismissal : public CreateTagSheetTest, public testing::WithParamInterface<Dismissal>
{
};

TEST_P(CreateTagSheetDismissal, CancelsOnceCreatesNothingAndCloses)
{
    open();
    sheet->nameField()->setText(u"v1"_s);
    if (GetParam() == Dismissal::escape)
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
    else
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(sheet->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, CreateTagSheetDismissal, testing::Values(Dismissal::escape, Dismissal::cancelButton),
                         [](const testing::TestParamInfo<Dismissal> &info) {
                             return info.param == Dismissal::escape ? "escape" : "cancelButton";
                         });

TEST_F(CreateTagSheetTest, ALoadThatEndsAfterTheSheetClosedIsDropped)
{
    git.hold(u"commitHistory"_s);
    open();
    sheet.reset();
    git.finish(u"commitHistory"_s, 0, commits(2));
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(CreateTagSheetTest, Screenshots)
{
    git.commitEntries = commits(8);
    open();
    loaded();
    sheet->advancedGroup()->setExpanded(true);
    sheet->selectPickerRow(2);
    sheet->nameField()->setText(u"v1 .0"_s);
    sheet->messageField()->setText(u"First release"_s);
    sheet->submit();
    sheet->layout()->activate();
    saveLightAndDarkScreenshots(*sheet, u"create-tag-sheet"_s, QSize(CreateTagSheet::sheetWidth, sheet->sizeHint().height()));
}

TEST_F(CreateTagSheetTest, ThePickersModelKeepsTheItemModelRulesThroughALoad)
{
    git.commitEntries = commits(3);
    git.hold(u"commitHistory"_s);
    open();
    QAbstractItemModelTester tester(sheet->picker()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    git.finish(u"commitHistory"_s, 0, commits(3));
    loaded();
    ASSERT_EQ(sheet->picker()->model()->rowCount(), 4);
    EXPECT_EQ(sheet->picker()->model()->index(0, 0).data(CommitPickerModel::HashLabelRole).toString(), u"HEAD"_s);
}

// Opened for a commit, the window shows it chosen, in the list and below it, before and after the
// list arrives; a commit the list lacks is listed first.
TEST_F(CreateTagSheetTest, OpenedForACommitShowsItChosen)
{
    for (const int listed : {2, -1}) {
        SCOPED_TRACE(listed);
        CommitEntry chosen = listed >= 0 ? commits(8).at(listed) : commits(60).at(55);
        git.hold(u"commitHistory"_s);
        created.clear();
        open(chosen);
        const auto *subject = sheet->findChild<QLabel *>(u"create-tag.summary-subject"_s);
        ASSERT_NE(subject, nullptr);
        EXPECT_TRUE(subject->isVisibleTo(sheet.get()));
        EXPECT_EQ(subject->text(), chosen.subject);
        EXPECT_EQ(sheet->findChild<QLabel *>(u"create-tag.summary-hash"_s)->text(), chosen.abbreviatedHash);
        git.finish(u"commitHistory"_s, git.heldCount(u"commitHistory"_s) - 1, commits(8));
        loaded();

        const int row = listed >= 0 ? listed + 1 : 1;
        QAbstractItemModel *picker = sheet->picker()->model();
        EXPECT_EQ(picker->rowCount(), listed >= 0 ? 9 : 10);
        for (int each = 0; each < picker->rowCount(); ++each)
            EXPECT_EQ(picker->index(each, 0).data(CommitPickerModel::IsSelectedRole).toBool(), each == row) << each;
        EXPECT_EQ(picker->index(row, 0).data(CommitPickerModel::HashLabelRole).toString(), chosen.abbreviatedHash);
        EXPECT_EQ(subject->text(), chosen.subject);

        if (listed < 0) {
            sheet->advancedGroup()->setExpanded(true);
            sheet->nameField()->setText(u"v0.9"_s);
            sheet->layout()->activate();
            saveLightAndDarkScreenshots(*sheet, u"create-tag-sheet-on-commit"_s,
                                        QSize(CreateTagSheet::sheetWidth, sheet->sizeHint().height()));
        }
        sheet->nameField()->setText(u"v1"_s);
        sheet->submit();
        ASSERT_EQ(created.size(), 1);
        EXPECT_EQ(created.first().hash, chosen.hash);
    }
}
