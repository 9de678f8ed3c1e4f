#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/RenameCommits.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

// Each row of a commit's file list opens its own diff: a rename shows the rename, the deleted file
// of an unrelated pair shows the deletion, a file that was copied shows its own edit.

namespace {

// A row as the history pane lists it: its letter, the earlier path and " -> " of a rename or
// copy, and the path.
QString rowText(const FileChange &file)
{
    return rawValue(*file.shownStatus()) + u' ' + (file.originalPath ? *file.originalPath + u" -> "_s : QString())
        + file.path;
}

// What the pane shows for the row: its status, both names, the counts and the changed lines.
QString shownText(const DiffPaneModel &pane)
{
    const FileDiff *file = pane.shownFile();
    if (pane.content() != DiffPaneModel::Content::diff || !file)
        return u"content %1"_s.arg(int(pane.content()));
    QString out = u"%1 %2 -> %3 +%4 -%5"_s.arg(rawValue(file->status), file->oldPath, file->newPath,
                                             QString::number(file->additions), QString::number(file->deletions));
    for (const DiffHunk &hunk : file->hunks) {
        for (const DiffLine &line : hunk.lines) {
            if (line.type == DiffLineType::addition || line.type == DiffLineType::deletion)
                out += u" | "_s + rawValue(line.type) + line.content;
        }
    }
    return out;
}

struct CommitCase
{
    const char *name;
    RenameCommits::Kind kind;
    // diff.renames in the repository's configuration; none leaves git's default.
    const char *renames;
    // Each row of the list, then what the pane shows when it is opened.
    QStringList shown;
};

void PrintTo(const CommitCase &row, std::ostream *os)
{
    *os << row.name;
}

class CommitFileDiff : public testing::TestWithParam<CommitCase>
{
protected:
    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
};

TEST_P(CommitFileDiff, EachRowOpensItsOwnDiff)
{
    if (GetParam().renames)
        repo.git({u"config"_s, u"diff.renames"_s, QString::fromLatin1(GetParam().renames)});
    const QString head = RenameCommits::commit(repo, GetParam().kind);

    QStringList shown;
    for (const FileChange &file : git->commitFileChanges(repo.entry(), head).result()) {
        // A fresh pane for each row: what it shows can only be that row's.
        WorkspaceViewModel workspace;
        DiffDetailViewModel diffViewModel(git);
        diffViewModel.setRepo(repo.entry());
        DiffPaneModel pane(&workspace, &diffViewModel);
        pane.activate();
        workspace.showDiff(file, head, false, false);
        const bool ended = serveEventsUntil([&] { return pane.content() != DiffPaneModel::Content::loading; });
        EXPECT_TRUE(ended) << file.path.toStdString();
        shown << rowText(file) + u" => "_s + shownText(pane);
    }

    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Commits, CommitFileDiff,
    testing::Values(
        CommitCase{"PureRename", RenameCommits::Kind::pureRename, nullptr,
                   {u"R old.txt -> new.txt => R old.txt -> new.txt +0 -0"_s}},
        CommitCase{"RenameWithEdit", RenameCommits::Kind::renameWithEdit, nullptr,
                   {u"R old.txt -> new.txt => R old.txt -> new.txt +1 -1 | -old line 4 long enough to count"
                    u" | +new line 4 long enough to count"_s}},
        CommitCase{"AddAndDeleteThatAreNoRename", RenameCommits::Kind::addAndDelete, nullptr,
                   {u"D a.txt => D a.txt ->  +0 -3 | -alpha | -beta | -gamma"_s,
                    u"A b.txt => A  -> b.txt +3 -0 | +one | +two | +three"_s}},
        CommitCase{"CopyAndItsEditedSource", RenameCommits::Kind::copyWithEditedSource, "copies",
                   {u"C x.txt -> a_copy.txt => C x.txt -> a_copy.txt +0 -0"_s,
                    u"M x.txt => M x.txt -> x.txt +1 -0 | +x line 13 added"_s}}),
    [](const testing::TestParamInfo<CommitCase> &info) { return std::string(info.param.name); });

} // namespace
