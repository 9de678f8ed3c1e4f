#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "Models/DiffContext.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Symbolic links in the diff pane, with real git: a file replaced by a link (and the reverse)
// shows both halves of git's diff and offers only the actions that work; an untracked link shows
// the path it holds, never what it points to.

namespace {

QByteArray fortyLines()
{
    QByteArray text;
    for (int i = 1; i <= 40; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    return text;
}

void makeLink(const TempRepo &repo, const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(repo.filePath(path)).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(repo.filePath(path)).constData()), 0)
        << path.toStdString();
}

QString describe(const FileDiff &file)
{
    QString out = u"%1 %2 -> %3%4 +%5 -%6"_s.arg(rawValue(file.status), file.oldPath, file.newPath,
                                              file.isBinary ? u" binary"_s : QString(),
                                              QString::number(file.additions), QString::number(file.deletions));
    for (const DiffHunk &hunk : file.hunks) {
        out += u"\n@@ %1,%2 %3,%4"_s.arg(hunk.oldStart).arg(hunk.oldCount).arg(hunk.newStart).arg(hunk.newCount);
        // A no-newline line's content is the whole line.
        for (const DiffLine &line : hunk.lines)
            out += u'\n' + (line.type == DiffLineType::noNewlineAtEnd ? QString() : rawValue(line.type)) + line.content;
    }
    return out;
}

// What the pane holds, in words: its content, every file of the load, the untracked text and the
// hunk actions it offers.
QString shown(const DiffPaneModel &pane)
{
    QString out;
    switch (pane.content()) {
    case DiffPaneModel::Content::untrackedFolder: out = u"folder"_s; break;
    case DiffPaneModel::Content::untrackedFile: out = u"untracked text"_s; break;
    case DiffPaneModel::Content::untrackedMarkdown: out = u"untracked markdown"_s; break;
    case DiffPaneModel::Content::conflict: out = u"conflict"_s; break;
    case DiffPaneModel::Content::diff: out = u"diff"_s; break;
    case DiffPaneModel::Content::error: out = u"error"_s; break;
    case DiffPaneModel::Content::noChanges: out = u"no changes"_s; break;
    case DiffPaneModel::Content::loading: out = u"loading"_s; break;
    }
    if (pane.cachedDiff()) {
        for (const FileDiff &file : pane.cachedDiff()->files)
            out += u'\n' + describe(file);
    }
    if (pane.untrackedContent())
        out += u"\ntext: "_s + *pane.untrackedContent();
    const DiffPaneModel::HunkCallbacks actions = pane.hunkCallbacks();
    QStringList offered;
    if (actions.onStageHunk)
        offered << u"stage"_s;
    if (actions.onUnstageHunk)
        offered << u"unstage"_s;
    if (actions.onDiscardHunk)
        offered << u"discard"_s;
    out += u"\nhunk actions: "_s + (offered.isEmpty() ? u"none"_s : offered.join(u' '));
    return out;
}

class LinkDiff : public testing::Test
{
protected:
    LinkDiff()
    {
        diffViewModel.setRepo(repo.entry());
        pane.activate();
    }

    // Shows the file as a click in the changes pane does and waits for the load to end.
    QString open(const FileChange &file, bool staged)
    {
        const quint64 generation = pane.loadGeneration();
        workspace.showDiff(file, std::nullopt, false, staged);
        const bool ended = serveEventsUntil([&] {
            return pane.loadGeneration() > generation && pane.content() != DiffPaneModel::Content::loading;
        });
        EXPECT_TRUE(ended) << file.path.toStdString();
        return shown(pane);
    }

    // The entry of a list of the changes pane for the path, as git's status gives it.
    std::optional<FileChange> entry(const QString &path, bool staged)
    {
        QCoro::waitFor(changes.refreshStatus());
        for (const FileChange &file : staged ? changes.stagedFiles() : changes.unstagedFiles()) {
            if (file.path == path)
                return file;
        }
        return std::nullopt;
    }

    QString indexEntry(const QString &path) const
    {
        return repo.git({u"ls-files"_s, u"-s"_s, u"--"_s, path}).section(u' ', 0, 0);
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPaneModel pane{&workspace, &diffViewModel};
    ChangesPaneViewModel changes{git, repo.entry()};
};

enum class FileAction { stage, unstage, discard };

struct TypeChangeRow
{
    const char *name;
    // The committed path is a link, replaced by a file; else the reverse.
    bool linkReplaced;
    bool staged;
    FileAction action;

    friend void PrintTo(const TypeChangeRow &row, std::ostream *os) { *os << row.name; }
};

class TypeChange : public LinkDiff, public testing::WithParamInterface<TypeChangeRow>
{
};

} // namespace

// git shows a type change as the old file removed and the new one added. The pane shows both
// halves as one file and offers no hunk action (one half alone stages a deletion or fails); the
// whole file's own actions do what they say.
TEST_P(TypeChange, ShowsBothHalvesAndOffersOnlyTheWholeFile)
{
    const TypeChangeRow &row = GetParam();
    repo.write(u"target.txt"_s, "the target's own text\n");
    if (row.linkReplaced)
        makeLink(repo, u"target.txt"_s, u"link.txt"_s);
    else
        repo.write(u"link.txt"_s, fortyLines());
    repo.commitAll(u"base"_s);
    repo.remove(u"link.txt"_s);
    if (row.linkReplaced)
        repo.write(u"link.txt"_s, "now a file\n");
    else
        makeLink(repo, u"target.txt"_s, u"link.txt"_s);
    if (row.staged)
        repo.git({u"add"_s, u"link.txt"_s});

    const std::optional<FileChange> file = entry(u"link.txt"_s, row.staged);
    ASSERT_TRUE(file.has_value());
    QString expected = u"diff\nT link.txt -> link.txt"_s;
    if (row.linkReplaced) {
        expected += u" +1 -1\n@@ 1,1 0,0\n-target.txt\n\\ No newline at end of file\n@@ 0,0 1,1\n+now a file"_s;
    } else {
        expected += u" +1 -40\n@@ 1,40 0,0"_s;
        for (int i = 1; i <= 40; ++i)
            expected += u"\n-line "_s + QString::number(i);
        expected += u"\n@@ 0,0 1,1\n+target.txt\n\\ No newline at end of file"_s;
    }
    expected += u"\nhunk actions: none"_s;
    EXPECT_EQ(open(*file, row.staged), expected);

    const QString oldMode = row.linkReplaced ? u"120000"_s : u"100644"_s;
    const QString newMode = row.linkReplaced ? u"100644"_s : u"120000"_s;
    switch (row.action) {
    case FileAction::stage:
        changes.stageFile(*file);
        EXPECT_TRUE(serveEventsUntil([&] { return indexEntry(u"link.txt"_s) == newMode; }))
            << indexEntry(u"link.txt"_s).toStdString();
        break;
    case FileAction::unstage:
        changes.unstageFile(*file);
        EXPECT_TRUE(serveEventsUntil([&] { return indexEntry(u"link.txt"_s) == oldMode; }))
            << indexEntry(u"link.txt"_s).toStdString();
        // The working tree keeps the new file.
        EXPECT_EQ(QFileInfo(repo.filePath(u"link.txt"_s)).isSymLink(), !row.linkReplaced);
        break;
    case FileAction::discard:
        changes.discardFile(*file);
        // Watched on disk: a status run meanwhile would hold the index lock that git needs.
        EXPECT_TRUE(serveEventsUntil(
            [&] { return QFileInfo(repo.filePath(u"link.txt"_s)).isSymLink() == row.linkReplaced; }));
        EXPECT_EQ(repo.git({u"--no-optional-locks"_s, u"status"_s, u"--porcelain"_s}), QString());
        if (!row.linkReplaced) {
            EXPECT_EQ(repo.read(u"link.txt"_s), fortyLines());
        }
        break;
    }
    EXPECT_EQ(repo.read(u"target.txt"_s), "the target's own text\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypeChange,
    testing::Values(TypeChangeRow{"FileBecameLinkStaged", false, false, FileAction::stage},
                    TypeChangeRow{"FileBecameLinkDiscarded", false, false, FileAction::discard},
                    TypeChangeRow{"FileBecameLinkInTheIndexUnstaged", false, true, FileAction::unstage},
                    TypeChangeRow{"LinkBecameFileStaged", true, false, FileAction::stage},
                    TypeChangeRow{"LinkBecameFileDiscarded", true, false, FileAction::discard},
                    TypeChangeRow{"LinkBecameFileInTheIndexUnstaged", true, true, FileAction::unstage}),
    [](const testing::TestParamInfo<TypeChangeRow> &info) { return std::string(info.param.name); });

namespace {

struct UntrackedLinkRow
{
    const char *name;
    // Makes what the link points to, if anything.
    std::function<void(const TempRepo &)> make;
    QString target;

    friend void PrintTo(const UntrackedLinkRow &row, std::ostream *os) { *os << row.name; }
};

class UntrackedLink : public LinkDiff, public testing::WithParamInterface<UntrackedLinkRow>
{
};

} // namespace

// An untracked link shows as git would show it once added: one line, the path it holds, without a
// line end. What it points to is never read: not a large file, not a binary one, not a folder.
TEST_P(UntrackedLink, ShowsThePathItHoldsAsGitWould)
{
    const UntrackedLinkRow &row = GetParam();
    repo.write(u"README"_s, "base\n");
    repo.commitAll(u"base"_s);
    if (row.make)
        row.make(repo);
    makeLink(repo, row.target, u"the-link"_s);
    const std::optional<FileChange> file = entry(u"the-link"_s, false);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(std::holds_alternative<FileStatusKind::Untracked>(file->status));

    const QString text = open(*file, false);
    EXPECT_EQ(text, QString(u"diff\nA  -> the-link +1 -0\n@@ 0,0 1,1\n+"_s + row.target
                            + u"\n\\ No newline at end of file\nhunk actions: none"_s));
    ASSERT_TRUE(pane.fileInspection().has_value());
    EXPECT_EQ(pane.fileInspection()->metadata.linkTarget, row.target);

    // The same lines as git's own diff of the link once it is intended to be added.
    repo.git({u"add"_s, u"-N"_s, u"--"_s, u"the-link"_s});
    const DiffResult gits = git->diff(repo.entry(), DiffContext::unstaged({u"the-link"_s}), std::nullopt).result();
    ASSERT_EQ(gits.files.size(), 1);
    ASSERT_TRUE(pane.shownFile());
    EXPECT_EQ(describe(*pane.shownFile()), describe(gits.files.first()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UntrackedLink,
    testing::Values(
        UntrackedLinkRow{"ToATextFile", [](const TempRepo &r) { r.write(u"target.txt"_s, "the target's own text\n"); },
                         u"target.txt"_s},
        UntrackedLinkRow{"ToALargeFile",
                         [](const TempRepo &r) {
                             r.write(u"big.log"_s, "a line of a large log\n");
                             QFile big(r.filePath(u"big.log"_s));
                             ASSERT_TRUE(big.resize(30'000'000));
                         },
                         u"big.log"_s},
        UntrackedLinkRow{"ToABinaryFile",
                         [](const TempRepo &r) { r.write(u"data/blob.bin"_s, QByteArray("\0\1\2\3", 4)); },
                         u"data/blob.bin"_s},
        UntrackedLinkRow{"ToAFolder",
                         [](const TempRepo &r) {
                             r.write(u"docs/a.txt"_s, "a\n");
                             r.write(u"docs/b.txt"_s, "b\n");
                         },
                         u"docs"_s},
        UntrackedLinkRow{"Dangling", nullptr, u"nowhere/missing.txt"_s},
        UntrackedLinkRow{"OutsideTheRepository", nullptr, u"/etc/hostname"_s}),
    [](const testing::TestParamInfo<UntrackedLinkRow> &info) { return std::string(info.param.name); });
