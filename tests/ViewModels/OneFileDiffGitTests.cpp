#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"

#include "support/EventLoop.h"
#include "support/RawNames.h"
#include "support/RecordingGitExecutor.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

// A repository in the middle of a merge with every kind of change the pane shows, staged and not:
// what the changes pane counts and what the diff pane shows of one file must come out the same
// whether git is asked about the whole index or about that file only.

namespace {

// The service as it was: every diff of the index or the working tree covers all of it.
class WholeDiffGitService : public NativeGitService
{
public:
    using NativeGitService::NativeGitService;
    using NativeGitService::diff;

    QFuture<DiffResult> diff(const RepoEntry &repo, const DiffContext &context,
                             std::optional<int> contextLines) override
    {
        if (std::holds_alternative<DiffContext::Staged>(context.value))
            return NativeGitService::diff(repo, DiffContext::staged(), contextLines);
        if (std::holds_alternative<DiffContext::Unstaged>(context.value))
            return NativeGitService::diff(repo, DiffContext::unstaged(), contextLines);
        return NativeGitService::diff(repo, context, contextLines);
    }
};

QByteArray numbered(int count, const char *word)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray(word) + ' ' + QByteArray::number(i) + " of a line long enough to be found again\n";
    return text;
}

void makeExecutable(const TempRepo &repo, const QString &path)
{
    QFile::setPermissions(repo.filePath(path), QFile::permissions(repo.filePath(path)) | QFile::ExeOwner);
}

const QByteArray undecodableName("raw/lat\351.txt");

class OneFileDiff : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, numbered(12, "a"));
        repo.write(u"old.txt"_s, numbered(20, "old"));
        repo.write(u"img.bin"_s, QByteArray("\0one", 4));
        repo.write(u"run.sh"_s, "echo hi\n");
        repo.write(u"gone.txt"_s, "x\ny\nz\n");
        repo.write(u"conflict.txt"_s, "base\n");
        repo.write(u"their-gone.txt"_s, "kept\n");
        repo.write(u"ita-src.txt"_s, numbered(15, "ita"));
        repo.write(u"tab\there.txt"_s, "one\n");
        repo.write(u"raw/keep.txt"_s, "keep\n");
        writeRaw(repo, undecodableName, "bytes\n");
        repo.commitAll(u"base"_s);
        repo.branch(u"other"_s);
        repo.checkout(u"other"_s);
        repo.write(u"conflict.txt"_s, "theirs\n");
        repo.write(u"their-gone.txt"_s, "changed on their side\n");
        repo.commitAll(u"theirs"_s);
        repo.checkout(u"main"_s);
        repo.write(u"conflict.txt"_s, "ours\n");
        repo.remove(u"their-gone.txt"_s);
        repo.commitAll(u"ours"_s);
        ASSERT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);

        QByteArray a = numbered(12, "a");
        a.replace("a 5 of", "A FIVE of");
        repo.write(u"a.txt"_s, a);
        repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
        QByteArray renamed = numbered(20, "old");
        renamed.replace("old 7 of", "new seven of");
        repo.write(u"new.txt"_s, renamed);
        repo.write(u"img.bin"_s, QByteArray("\0two", 4));
        makeExecutable(repo, u"run.sh"_s);
        repo.git({u"rm"_s, u"-q"_s, u"gone.txt"_s});
        repo.write(u"added.txt"_s, "new\nfile\n");
        repo.write(u"tab\there.txt"_s, "two\n");
        writeRaw(repo, undecodableName, "other bytes\n");
        repo.git({u"add"_s, u"a.txt"_s, u"new.txt"_s, u"img.bin"_s, u"run.sh"_s, u"added.txt"_s,
                  u"tab\there.txt"_s});
        repo.git({u"add"_s, u"raw"_s});

        // Not staged: another change of a staged file, and a rename git only sees in the working
        // tree (a file added with intent to add).
        a.replace("a 11 of", "A ELEVEN of");
        repo.write(u"a.txt"_s, a);
        QFile::rename(repo.filePath(u"ita-src.txt"_s), repo.filePath(u"ita-dst.txt"_s));
        repo.git({u"add"_s, u"-N"_s, u"ita-dst.txt"_s});
    }

    TempRepo repo;
    std::shared_ptr<RecordingGitExecutor> executor = std::make_shared<RecordingGitExecutor>();
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(executor, Preferences::shared());
    std::shared_ptr<WholeDiffGitService> wholeGit =
        std::make_shared<WholeDiffGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                              Preferences::shared());
};

// What the pane shows, in words: its content, the shown file with every hunk line, the note.
QString shown(const DiffPaneModel &pane)
{
    QString out = u"content %1"_s.arg(int(pane.content()));
    if (const FileDiff *file = pane.shownFile()) {
        out += u"\n%1 %2 -> %3%4 +%5 -%6"_s.arg(rawValue(file->status), file->oldPath, file->newPath,
                                               file->isBinary ? u" binary"_s : QString(),
                                               QString::number(file->additions), QString::number(file->deletions));
        for (const DiffHunk &hunk : file->hunks) {
            out += u"\n@@ %1,%2 %3,%4"_s.arg(hunk.oldStart).arg(hunk.oldCount).arg(hunk.newStart).arg(hunk.newCount);
            for (const DiffLine &line : hunk.lines)
                out += u'\n' + rawValue(line.type) + line.content;
        }
    }
    if (const std::optional<QString> note = pane.conflictNote())
        out += u"\nnote: "_s + *note;
    if (const std::optional<QString> &error = pane.diffLoadError())
        out += u"\nerror: "_s + *error;
    return out;
}

// Shows one file in a fresh pane over `service` and waits for its load to end.
QString show(const std::shared_ptr<GitServiceProtocol> &service, const RepoEntry &repo, const FileChange &file,
             bool staged, bool fullContext)
{
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel(service);
    diffViewModel.setRepo(repo);
    DiffPaneModel pane(&workspace, &diffViewModel);
    pane.setFullContext(fullContext);
    pane.activate();
    workspace.showDiff(file, std::nullopt, false, staged);
    const bool ended = serveEventsUntil([&] { return pane.content() != DiffPaneModel::Content::loading; });
    EXPECT_TRUE(ended) << file.path.toStdString();
    return shown(pane);
}

} // namespace

TEST_F(OneFileDiff, TheStagedCountsComeFromGitsCountWithoutAPatchOfTheIndex)
{
    ChangesPaneViewModel before(wholeGit, repo.entry());
    QCoro::waitFor(before.refreshStatus());
    ChangesPaneViewModel after(git, repo.entry());
    executor->clear();
    QCoro::waitFor(after.refreshStatus());

    ASSERT_FALSE(after.stagedFiles().isEmpty());
    // The sums of the whole staged patch: "a.txt", the rename and the two oddly named files one
    // line each way, "added.txt" two lines, "gone.txt" three deleted; the unmerged paths, the
    // binary file and the new mode nothing.
    EXPECT_EQ(before.stagedAdditions(), 6);
    EXPECT_EQ(before.stagedDeletions(), 7);
    EXPECT_EQ(after.stagedAdditions(), before.stagedAdditions());
    EXPECT_EQ(after.stagedDeletions(), before.stagedDeletions());
    for (const QStringList &args : executor->argumentLists()) {
        if (args.value(0) == u"diff"_s) {
            EXPECT_TRUE(args.contains(u"--shortstat"_s) || args.contains(u"--"_s)) << args.join(u' ').toStdString();
        }
    }
}

// Every file of both lists, with git's context and with the whole file, shows exactly what the
// diff of the whole index or working tree showed of it; and git was asked about that file only.
TEST_F(OneFileDiff, EachFileShowsWhatTheWholeDiffShowedOfIt)
{
    ChangesPaneViewModel changes(git, repo.entry());
    QCoro::waitFor(changes.refreshStatus());
    struct Row
    {
        FileChange file;
        bool staged;
    };
    QList<Row> rows;
    for (const FileChange &file : changes.stagedFiles())
        rows.append({file, true});
    for (const FileChange &file : changes.unstagedFiles()) {
        if (!std::holds_alternative<FileStatusKind::Untracked>(file.status))
            rows.append({file, false});
    }
    QStringList paths;
    for (const Row &row : rows)
        paths.append((row.staged ? u"staged "_s : u"unstaged "_s) + row.file.path);
    // The kinds this compares: each must be there.
    for (const QString &path : {u"staged new.txt"_s, u"staged img.bin"_s, u"staged run.sh"_s, u"staged gone.txt"_s,
                                u"staged added.txt"_s, u"staged a.txt"_s, u"unstaged a.txt"_s,
                                u"unstaged conflict.txt"_s, u"unstaged their-gone.txt"_s, u"unstaged ita-dst.txt"_s,
                                u"staged tab\there.txt"_s})
        EXPECT_TRUE(paths.contains(path)) << path.toStdString() << " in " << paths.join(u", "_s).toStdString();

    for (const Row &row : rows) {
        for (const bool fullContext : {false, true}) {
            SCOPED_TRACE(row.file.path.toStdString() + (row.staged ? " staged" : " unstaged")
                         + (fullContext ? " full" : ""));
            const QString expected = show(wholeGit, repo.entry(), row.file, row.staged, fullContext);
            executor->clear();
            EXPECT_EQ(show(git, repo.entry(), row.file, row.staged, fullContext), expected);
            if (row.file.hasUndecodableName)
                continue;
            // The one diff run names the file (and a rename's old name) after "--", and nothing else.
            QStringList names{row.file.path};
            if (row.file.originalPath)
                names.append(*row.file.originalPath);
            int diffRuns = 0;
            for (const QStringList &args : executor->argumentLists()) {
                if (args.value(0) != u"diff"_s)
                    continue;
                ++diffRuns;
                EXPECT_EQ(args.contains(u"--cached"_s), row.staged);
                EXPECT_EQ(args.mid(args.indexOf(u"--"_s)), QStringList{u"--"_s} + names)
                    << args.join(u' ').toStdString();
            }
            EXPECT_EQ(diffRuns, 1);
        }
    }
}

// The rename stays a rename with its own lines, whatever else the index holds.
TEST_F(OneFileDiff, AStagedRenameIsStillARename)
{
    ChangesPaneViewModel changes(git, repo.entry());
    QCoro::waitFor(changes.refreshStatus());
    std::optional<FileChange> renamed;
    for (const FileChange &file : changes.stagedFiles()) {
        if (file.path == u"new.txt"_s)
            renamed = file;
    }
    ASSERT_TRUE(renamed.has_value());
    ASSERT_EQ(renamed->originalPath, u"old.txt"_s);
    const QString text = show(git, repo.entry(), *renamed, true, false);
    EXPECT_TRUE(text.contains(u"\nR old.txt -> new.txt +1 -1\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n+new seven of"_s)) << text.toStdString();
}
