#include "ViewModels/ConflictResolutionViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/OperationResults.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/DivergedBranches.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// A merge of "other" into main, with diff3 markers, that stops on two files: "f" changed on both
// sides and "n" added on both (no base stage).
class ConflictResolutionWithGit : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.git({u"config"_s, u"merge.conflictStyle"_s, u"diff3"_s});
        repo.write(u"f"_s, "top\nbase\nbottom\n");
        repo.commitAll(u"base"_s);
        repo.branch(u"other"_s);
        repo.write(u"f"_s, "top\nours\nbottom\n");
        repo.write(u"n"_s, "new ours\n");
        repo.commitAll(u"ours"_s);
        repo.checkout(u"other"_s);
        repo.write(u"f"_s, "top\ntheirs\nbottom\n");
        repo.write(u"n"_s, "new theirs\n");
        repo.commitAll(u"theirs"_s);
        repo.checkout(u"main"_s);
        const MergeResult result = waitForResult(git->merge(repo.entry(), u"other"_s));
        const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base());
        ASSERT_NE(conflict, nullptr);
        for (const ConflictEntry &entry : conflict->files)
            conflicts.insert(entry.path, entry);
        ASSERT_EQ(conflicts.size(), 2);
    }

    std::unique_ptr<ConflictResolutionViewModel> modelFor(const QString &path)
    {
        return std::make_unique<ConflictResolutionViewModel>(repo.entry(), conflicts.value(path), git);
    }

    QString unmerged() const { return repo.git({u"ls-files"_s, u"-u"_s}); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                           Preferences::shared());
    QHash<QString, ConflictEntry> conflicts;
};

} // namespace

TEST_F(ConflictResolutionWithGit, TakingTheirsWritesAndStagesOnlyThatFile)
{
    auto model = modelFor(u"f"_s);
    QCoro::waitFor(model->load());
    ASSERT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->baseText(), u"top\nbase\nbottom\n"_s);
    EXPECT_EQ(model->oursText(), u"top\nours\nbottom\n"_s);
    EXPECT_EQ(model->theirsText(), u"top\ntheirs\nbottom\n"_s);
    ASSERT_EQ(model->hunks().size(), 3);
    const auto *block = model->hunks()[1].kind.conflict();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ours, QStringList{u"ours"_s});
    EXPECT_EQ(block->base, QStringList{u"base"_s});
    EXPECT_EQ(block->theirs, QStringList{u"theirs"_s});

    model->takeTheirsOnly(1);
    EXPECT_TRUE(QCoro::waitFor(model->save()));

    EXPECT_EQ(repo.read(u"f"_s), "top\ntheirs\nbottom\n");
    const QStringList stillUnmerged = unmerged().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(stillUnmerged.size(), 2);
    for (const QString &line : stillUnmerged)
        EXPECT_TRUE(line.endsWith(u"\tn"_s)) << line.toStdString();
}

// The editor names the commits of the two sides, not the blobs of the file.
TEST_F(ConflictResolutionWithGit, TheLoadNamesTheCommitsOfBothSides)
{
    auto model = modelFor(u"f"_s);
    EXPECT_EQ(model->sides(), ConflictSides());
    QCoro::waitFor(model->load());
    ASSERT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->sides().operation, RepositoryState::merging);
    EXPECT_EQ(model->sides().oursCommit, repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed());
    EXPECT_EQ(model->sides().theirsCommit, repo.git({u"rev-parse"_s, u"other"_s}).trimmed());
    EXPECT_NE(model->sides().oursCommit, conflicts.value(u"f"_s).oursHash);
}

TEST_F(ConflictResolutionWithGit, AFileAddedOnBothSidesHasAnEmptyBaseSection)
{
    auto model = modelFor(u"n"_s);
    EXPECT_EQ(conflicts.value(u"n"_s).baseHash, std::nullopt);

    QCoro::waitFor(model->load());

    ASSERT_EQ(model->loadError(), std::nullopt);
    EXPECT_EQ(model->baseText(), QString());
    ASSERT_EQ(model->hunks().size(), 2);
    const auto *block = model->hunks()[0].kind.conflict();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->base, QStringList());
    EXPECT_EQ(block->ours, QStringList{u"new ours"_s});
    EXPECT_EQ(block->theirs, QStringList{u"new theirs"_s});
}

TEST_F(ConflictResolutionWithGit, ABlankStageHashFailsTheLoadWithTheServicesError)
{
    ConflictEntry entry = conflicts.value(u"f"_s);
    entry.oursHash = u" "_s;
    ConflictResolutionViewModel model(repo.entry(), entry, git);

    QCoro::waitFor(model.load());

    EXPECT_EQ(model.loadError(), u"git cat-file blob failed: empty hash"_s);
    EXPECT_FALSE(model.hasLoaded());
}

// The write succeeds and the staging fails: the new text is on disk but the path stays unmerged.
TEST_F(ConflictResolutionWithGit, AStaleIndexLockLeavesTheTextWrittenButUnstaged)
{
    auto model = modelFor(u"f"_s);
    QCoro::waitFor(model->load());
    const QString before = unmerged();
    repo.write(u".git/index.lock"_s, "");

    EXPECT_FALSE(QCoro::waitFor(model->save()));

    EXPECT_EQ(repo.read(u"f"_s), "top\nours\nbottom\n");
    ASSERT_TRUE(model->saveError());
    // The lock is named with the way to clear it, not in git's six lines.
    EXPECT_EQ(*model->saveError(),
              u"git add failed: "_s
                  + GitServiceError::heldLockAdvice(QDir::cleanPath(repo.filePath(u".git/index.lock"_s))));
    repo.remove(u".git/index.lock"_s);
    EXPECT_EQ(unmerged(), before);
}

namespace {

// What is done in a terminal while the editor shows "f".
struct MeanwhileCase
{
    const char *name;
    std::function<void(const TempRepo &)> change;
    // The save's notice; none when the save goes ahead.
    std::optional<QString> notice;
};

const MeanwhileCase meanwhileCases[] = {
    {"nothing", [](const TempRepo &) {}, std::nullopt},
    {"fileEdited", [](const TempRepo &repo) { repo.write(u"f"_s, "top\nmine\nbottom\n"); },
     u"Nothing was saved: “f” has changed on disk since it was loaded"_s},
    {"resolvedAndAdded",
     [](const TempRepo &repo) {
         repo.write(u"f"_s, "top\nmine\nbottom\n");
         repo.git({u"add"_s, u"f"_s});
     },
     u"Nothing was saved: “f” has been resolved or staged since it was loaded"_s},
    // The same bytes written again (a save on the same text, an editor saving unchanged) lose
    // nothing: the save goes ahead.
    {"fileTouchedUnchanged", [](const TempRepo &repo) { repo.write(u"f"_s, repo.read(u"f"_s)); }, std::nullopt},
};

void PrintTo(const MeanwhileCase &row, std::ostream *os)
{
    *os << row.name;
}

enum class SaveMode { merged, byHand };

class EditorSaveMeanwhile : public ConflictResolutionWithGit,
                            public testing::WithParamInterface<std::tuple<MeanwhileCase, SaveMode>>
{
};

} // namespace

// Save & Stage writes only over the file the editor loaded, still unmerged: what was done to it
// in a terminal meanwhile is kept, in the file and the index, and the editor says so.
TEST_P(EditorSaveMeanwhile, SavesOnlyOverWhatItLoaded)
{
    const auto &[row, mode] = GetParam();
    auto model = modelFor(u"f"_s);
    QCoro::waitFor(model->load());
    ASSERT_EQ(model->loadError(), std::nullopt);
    model->takeTheirsOnly(1);
    row.change(repo);
    const QByteArray fileBefore = repo.read(u"f"_s);
    const QString indexBefore = repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, u"f"_s});

    const bool saved = QCoro::waitFor(mode == SaveMode::merged ? model->save()
                                                               : model->saveRawText(u"top\nby hand\nbottom\n"_s));

    EXPECT_EQ(saved, !row.notice);
    EXPECT_EQ(model->saveError(), row.notice);
    EXPECT_FALSE(model->isSaving());
    if (row.notice) {
        EXPECT_EQ(repo.read(u"f"_s), fileBefore);
        EXPECT_EQ(repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, u"f"_s}), indexBefore);
        return;
    }
    const QByteArray written = mode == SaveMode::merged ? "top\ntheirs\nbottom\n" : "top\nby hand\nbottom\n";
    EXPECT_EQ(repo.read(u"f"_s), written);
    EXPECT_EQ(repo.git({u"show"_s, u":f"_s}).toUtf8(), written);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EditorSaveMeanwhile,
                         testing::Combine(testing::ValuesIn(meanwhileCases),
                                          testing::Values(SaveMode::merged, SaveMode::byHand)),
                         [](const testing::TestParamInfo<std::tuple<MeanwhileCase, SaveMode>> &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == SaveMode::merged ? "Merged" : "ByHand");
                         });

namespace {

struct DeleteModifyEditorCase
{
    const char *name;
    // Our branch deletes the file (DU) instead of their branch (UD).
    bool weDelete;
    // "Take all B" instead of "Take all A"; none leaves the default choice.
    std::optional<bool> takeTheirs;
    // The file after Save & Stage; none when it is gone.
    std::optional<QByteArray> kept;
};

void PrintTo(const DeleteModifyEditorCase &row, std::ostream *os)
{
    *os << row.name;
}

class DeleteModifyEditorWithGit : public testing::TestWithParam<DeleteModifyEditorCase>
{
};

} // namespace

// The side that deleted the file is the deletion, not the other side's text: choosing it removes
// the file as "git rm" does, choosing the other side keeps that side's text. Ours by default.
TEST_P(DeleteModifyEditorWithGit, SavingTakesTheChosenSide)
{
    const DeleteModifyEditorCase &row = GetParam();
    TempRepo repo;
    divergeBranches(repo, {{u"d.txt"_s, "base\n",
                            row.weDelete ? std::nullopt : std::optional<QByteArray>("ours\nkeep me\n"),
                            row.weDelete ? std::optional<QByteArray>("theirs\nkeep me\n") : std::nullopt}});
    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    const MergeResult result = waitForResult(git->merge(repo.entry(), u"other"_s));
    const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base());
    ASSERT_NE(conflict, nullptr);
    ASSERT_EQ(conflict->files.size(), 1);
    const ConflictEntry entry = conflict->files.first();
    EXPECT_EQ(entry.oursIsDeleted(), row.weDelete);
    EXPECT_EQ(entry.theirsIsDeleted(), !row.weDelete);

    ConflictResolutionViewModel model(repo.entry(), entry, git);
    QCoro::waitFor(model.load());
    ASSERT_EQ(model.loadError(), std::nullopt);
    ASSERT_TRUE(model.isDeleteModify());
    EXPECT_EQ(model.deletionChosen(), row.weDelete);
    if (row.takeTheirs) {
        if (*row.takeTheirs)
            model.applyAllTheirs();
        else
            model.applyAllOurs();
    }
    EXPECT_EQ(model.deletionChosen(), !row.kept.has_value());
    ASSERT_TRUE(QCoro::waitFor(model.save()));

    EXPECT_EQ(repo.git({u"ls-files"_s, u"-u"_s}), QString());
    EXPECT_EQ(QFileInfo::exists(repo.filePath(u"d.txt"_s)), row.kept.has_value());
    if (row.kept) {
        EXPECT_EQ(repo.read(u"d.txt"_s), *row.kept);
    }
    EXPECT_EQ(repo.git({u"ls-files"_s, u"--"_s, u"d.txt"_s}).isEmpty(), !row.kept.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Sides, DeleteModifyEditorWithGit,
    testing::Values(
        DeleteModifyEditorCase{"TheyDeletedDefaultKeeps", false, std::nullopt, QByteArray("ours\nkeep me\n")},
        DeleteModifyEditorCase{"TheyDeletedTakeTheirsDeletes", false, true, std::nullopt},
        DeleteModifyEditorCase{"WeDeletedDefaultDeletes", true, std::nullopt, std::nullopt},
        DeleteModifyEditorCase{"WeDeletedTakeTheirsKeeps", true, true, QByteArray("theirs\nkeep me\n")},
        DeleteModifyEditorCase{"WeDeletedTakeOursDeletes", true, false, std::nullopt}),
    [](const testing::TestParamInfo<DeleteModifyEditorCase> &info) { return std::string(info.param.name); });

// Taking the side that deleted the file removes it only as it was loaded: a file edited in a
// terminal meanwhile is neither removed nor overwritten by the other side.
TEST(DeleteModifyEditorMeanwhileGit, AFileEditedSinceItWasLoadedIsKept)
{
    TempRepo repo;
    divergeBranches(repo, {{u"d.txt"_s, "base\n", std::nullopt, std::optional<QByteArray>("theirs\n")}});
    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    const MergeResult result = waitForResult(git->merge(repo.entry(), u"other"_s));
    const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base());
    ASSERT_NE(conflict, nullptr);
    ConflictResolutionViewModel model(repo.entry(), conflict->files.first(), git);
    QCoro::waitFor(model.load());
    ASSERT_EQ(model.loadError(), std::nullopt);
    ASSERT_TRUE(model.deletionChosen());
    repo.write(u"d.txt"_s, "theirs\nmine\n");
    const QString unmerged = repo.git({u"ls-files"_s, u"-u"_s});

    EXPECT_FALSE(QCoro::waitFor(model.save()));

    EXPECT_EQ(model.saveError(), u"Nothing was saved: “d.txt” has changed on disk since it was loaded"_s);
    EXPECT_EQ(repo.read(u"d.txt"_s), "theirs\nmine\n");
    EXPECT_EQ(repo.git({u"ls-files"_s, u"-u"_s}), unmerged);
}

// git wrote no markers into a binary file, even one whose bytes happen to be UTF-8: the editor
// refuses it instead of showing the working tree's one side as both.
TEST(ConflictResolutionBinaryGit, ABinaryConflictIsNotLoadedAsText)
{
    TempRepo repo;
    divergeBranches(repo, {{u"b.dat"_s, QByteArray("\0\1base", 6), QByteArray("\0\1ours", 6), QByteArray("\0\1theirs", 8)}});
    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    const MergeResult result = waitForResult(git->merge(repo.entry(), u"other"_s));
    const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base());
    ASSERT_NE(conflict, nullptr);
    ASSERT_EQ(conflict->files.size(), 1);

    ConflictResolutionViewModel model(repo.entry(), conflict->files.first(), git);
    QCoro::waitFor(model.load());
    EXPECT_EQ(model.loadError(),
              u"This conflict cannot be resolved as text. Use Accept Ours or Accept Theirs in the changes list."_s);
    // The blobs stay binary however often they are read.
    EXPECT_FALSE(model.canRetryLoad());
    EXPECT_FALSE(model.hasLoaded());
    EXPECT_FALSE(QCoro::waitFor(model.save()));
    EXPECT_FALSE(repo.git({u"ls-files"_s, u"-u"_s}).isEmpty());
}
