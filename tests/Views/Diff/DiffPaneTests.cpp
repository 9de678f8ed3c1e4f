/*
 * Tests DiffPane as a whole, from the file selected in the workspace through the load in its model
 * to the view and header that appear. One fixture uses a fake git service, for states that need
 * exact control such as a pending or failed load, and the other uses real git on a temporary
 * repository, for untracked files, index and commit versions, links, images and conflicts. Each
 * load raises the model's loadGeneration, so the helpers note the number before selecting a file
 * and wait until it has grown and the content is no longer loading. The same pane and child views
 * are reused between files within a test, so a later check must wait for the new content and not
 * just for a view to exist.
 */
#include "Views/Diff/DiffPane.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/ConflictWording.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/MiddleElidedLabel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/CodeDiffPane.h"
#include "Views/Diff/DiffLoadErrorView.h"
#include "Views/Diff/DiffPaneHeader.h"
#include "Views/Diff/DirectoryEntryDelegate.h"
#include "Views/Diff/FileContentView.h"
#include "Views/Diff/ImageComparisonView.h"
#include "Views/Diff/ImageFileView.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/HeaderSymbolButton.h"
#include "Views/Diff/HunkListView.h"
#include "Views/Diff/PreviewNotice.h"
#include "Views/Diff/UntrackedFolderView.h"
#include "Views/Markdown/MarkdownTextView.h"
#include "support/DiffSamples.h"
#include "support/DivergedBranches.h"
#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// By default a staged modification: changed in the index, with nothing further in the working
// tree. Tests for the unstaged side pass the two states the other way round.
FileChange tracked(const QString &path, TrackedStatus index = TrackedStatus::modified,
                   TrackedStatus worktree = TrackedStatus::unmodified)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(index, worktree);
    return file;
}

// Takes the id and path from tracked() and replaces only the status.
FileChange untracked(const QString &path)
{
    FileChange file = tracked(path);
    file.status = FileStatusKind::untracked();
    return file;
}

// The sample's two hunks under the given path. The new id lets a test check that the pane received
// this very diff and not an equal one.
FileDiff fileDiff(const QString &path)
{
    FileDiff file = DiffSamples::twoHunks();
    file.id = QUuid::createUuid();
    file.oldPath = file.newPath = path;
    return file;
}

// Reads column 0 of any item model that answers the copy role. The same helper therefore serves
// text rows, hunk rows and the entries of a folder.
QStringList rowTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data(CodeRowsView::CopyTextRole).toString());
    return texts;
}

// The pane over the in-memory service: its diff answers with fileDiffs, its inspection with
// a text file, unless a test holds them.
class DiffPaneTest : public testing::Test
{
protected:
    DiffPaneTest()
    {
        // The entry points at a real temporary directory although the diffs come from memory,
        // because the whole-file view reads its text from disk.
        diffViewModel.setRepo(repo.entry());
        WindowTheme::attach(&pane, &theme.engine());
    }

    ~DiffPaneTest() override
    {
        // A load whose inspection fails goes on to its diff: that call must not be held.
        for (const QString &op : {u"inspectFile"_s, u"diff"_s, u"commitDiff"_s})
            git->stopHolding(op);
        // Whatever is still pending now ends with an error, and the settling after it runs the
        // follow-up work while the pane and the view models are alive.
        git->failPending();
        ManualScheduler::settle();
    }

    // Selects the file, shows the pane's first load and waits until it has ended.
    bool open(const FileChange &file, const std::optional<QString> &commit = std::nullopt, bool staged = false)
    {
        // Taken before the selection, so that the wait below cannot be satisfied by a load that
        // had already happened.
        const quint64 generation = pane.model()->loadGeneration();
        workspace.showDiff(file, commit, false, staged);
        pane.model()->activate();
        return serveEventsUntil([this, generation] { return pane.model()->loadGeneration() > generation; }) &&
               settled();
    }

    // Two conditions are needed: the content may already have left the loading state while a call
    // to the service is still pending. Queued work is run on each turn, because nothing else moves
    // the manual scheduler on.
    bool settled()
    {
        return serveEventsUntil([this] {
            ManualScheduler::settle();
            return pane.model()->content() != DiffPaneModel::Content::loading && git->pendingCount() == 0;
        });
    }

    TestThemeEngine theme;
    TempRepo repo;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPane pane{&workspace, &diffViewModel};
};

// The same over the real service, for untracked files and folders on disk.
class DiffPaneOnDisk : public testing::Test
{
protected:
    // Nothing is held or settled by hand here, as the real service answers in its own time and the
    // tests wait for the model.
    DiffPaneOnDisk()
    {
        diffViewModel.setRepo(repo.entry());
        WindowTheme::attach(&pane, &theme.engine());
    }

    // Selects the file and waits for its load: the old content stays until the load starts.
    bool open(const FileChange &file)
    {
        const quint64 generation = pane.model()->loadGeneration();
        workspace.showDiff(file, std::nullopt, false, false);
        pane.model()->activate();
        return serveEventsUntil([this, generation] {
            return pane.model()->loadGeneration() > generation &&
                   pane.model()->content() != DiffPaneModel::Content::loading;
        });
    }

    // The pane is declared last so that it is destroyed first, before the view models, the service
    // and the repository it uses.
    TestThemeEngine theme;
    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPane pane{&workspace, &diffViewModel};
};

} // namespace

// Opens a two-line file and then an empty one in the same view. It checks the rows and also that
// they are drawn as added lines, in the theme's addition colour and with the language derived from
// the file's name.
TEST_F(DiffPaneOnDisk, AnUntrackedFileShowsEveryLineAsAdded)
{
    repo.write(u"notes.txt"_s, "x\ny\n");
    ASSERT_TRUE(open(untracked(u"notes.txt"_s)));
    ASSERT_EQ(pane.currentContent(), pane.untrackedFileView());
    FileRowsView *rows = pane.untrackedFileView();
    // Split at every line feed: the final one gives a third, empty row.
    EXPECT_EQ(rowTexts(*rows->textModel()), (QStringList{u"x"_s, u"y"_s, u""_s}));
    EXPECT_TRUE(rows->isShownAsAdded());
    EXPECT_EQ(rows->gutter().numberWidth, 40);
    EXPECT_EQ(rows->textModel()->language(), sourceLanguage(u"notes.txt"_s));
    EXPECT_EQ(rows->addedBackground(), theme->currentTheme().colors.diff.addition.color());
    EXPECT_EQ(pane.model()->codeDiffMode(), CodeDiffMode::diff);

    repo.write(u"empty.c"_s, "");
    ASSERT_TRUE(open(untracked(u"empty.c"_s)));
    // The rows view is the same object for both files and may still hold the first text, so the
    // wait is on the text itself.
    ASSERT_TRUE(serveEventsUntil([&] { return rows->textModel()->text().isEmpty(); }));
    // Splitting an empty text gives one empty piece, so an empty file has one row and not none.
    EXPECT_EQ(rowTexts(*rows->textModel()), QStringList{u""_s});
    EXPECT_EQ(rows->textModel()->language(), sourceLanguage(u"empty.c"_s));
}

// An untracked file's rows are its text split at every line feed, empty pieces kept.
TEST_F(DiffPaneOnDisk, AnUntrackedFileShowsEveryPieceBetweenLineFeeds)
{
    // Carriage returns are not part of the separator and stay in the rows: "a\r\nb\r\n" is cut
    // after each line feed into "a\r", "b\r" and an empty last piece.
    const std::pair<QByteArray, QStringList> cases[] = {
        {"only\n", {u"only"_s, u""_s}},
        {"no line feed", {u"no line feed"_s}},
        {"a\n\n", {u"a"_s, u""_s, u""_s}},
        {"\n", {u""_s, u""_s}},
        {"a\r\nb\r\n", {u"a\r"_s, u"b\r"_s, u""_s}},
    };
    int n = 0;
    for (const auto &[bytes, lines] : cases) {
        // A new name for each case makes every open() a different file, and it names the case in a
        // failure message.
        const QString name = u"file"_s + QString::number(n++) + u".txt"_s;
        SCOPED_TRACE(name.toStdString());
        repo.write(name, bytes);
        ASSERT_TRUE(open(untracked(name)));
        ASSERT_EQ(pane.currentContent(), pane.untrackedFileView());
        EXPECT_EQ(rowTexts(*pane.untrackedFileView()->textModel()), lines);
    }
}

// An untracked file beyond what any view reads (202 MB: text, then a sparse tail) is never read:
// the pane says how large it is and why it is not shown, in every mode, and asking anyway changes
// nothing.
TEST_F(DiffPaneOnDisk, AnUntrackedFileBeyondTheDisplayLimitSaysWhyAndIsNeverRead)
{
    // The line is 52 bytes long, so 400 copies put 20,800 bytes of real text at the front of the
    // file. The rest, added by the resize below, is zeros.
    const QByteArray line = "2026-12-15 12:00:00.000 INFO request served in 4 ms\n";
    repo.write(u"huge.log"_s, line.repeated(400));
    QFile file(repo.filePath(u"huge.log"_s));
    ASSERT_TRUE(file.resize(202'000'000));
    ASSERT_TRUE(open(untracked(u"huge.log"_s)));
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    CodeDiffPane &code = *pane.codeDiffPane();
    ASSERT_TRUE(code.inputs().inspection);
    // Large text and not binary: the zeros far behind the text do not change what the inspection
    // takes the file for.
    EXPECT_EQ(code.inputs().inspection->policy, FileOpenPolicy::largeText);
    ASSERT_EQ(code.currentView(), code.largeFileNotice());
    const PreviewNotice &notice = *code.largeFileNotice();
    EXPECT_TRUE(notice.detail().contains(u"202"_s)) << notice.detail().toStdString();
    EXPECT_TRUE(notice.detail().endsWith(u"\nFiles over 100 MB cannot be displayed"_s)) << notice.detail().toStdString();
    // Asked relative to the notice because the pane is not shown, so isVisible() would be false in
    // any case and prove nothing.
    ASSERT_FALSE(notice.button()->isVisibleTo(&notice));

    // Goes to the model directly, since the hidden button cannot be used. The request must neither
    // start a read nor leave the flag set for later.
    pane.model()->showLargeFileAnyway();
    EXPECT_FALSE(pane.model()->isReadingUntracked());
    EXPECT_FALSE(pane.model()->forceLargeFile());
    for (const CodeDiffMode mode : {CodeDiffMode::diff, CodeDiffMode::split, CodeDiffMode::file}) {
        pane.model()->setCodeDiffMode(mode);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane.currentContent(), pane.codeDiffPane());
        EXPECT_EQ(code.currentView(), code.largeFileNotice());
    }
    // No content in the model and no whole-file view in the code pane: neither of the two ways to
    // show the text has read the file.
    EXPECT_FALSE(pane.model()->untrackedContent());
    EXPECT_EQ(code.fileContentView(), nullptr);
}

TEST_F(DiffPaneOnDisk, AnUntrackedFolderListsItsEntries)
{
    // Only direct children are listed. c.txt lies inside "inner", so the three files on disk give
    // the three entries a.txt, b.txt and inner, with the nested file not counted.
    for (const QString &name : {u"sub/b.txt"_s, u"sub/a.txt"_s, u"sub/inner/c.txt"_s})
        repo.write(name, "1\n");
    ASSERT_TRUE(open(untracked(u"sub"_s)));
    ASSERT_EQ(pane.currentContent(), pane.untrackedFolderView());
    UntrackedFolderView *folder = pane.untrackedFolderView();
    EXPECT_EQ(folder->titleLabel()->text(), u"Untracked folder"_s);
    EXPECT_EQ(folder->countLabel()->text(), u"3 item(s); not yet tracked by git."_s);
    EXPECT_EQ(folder->currentView(), folder->entriesView());
    EXPECT_EQ(rowTexts(*folder->entriesView()->model()), (QStringList{u"a.txt"_s, u"b.txt"_s, u"inner"_s}));
    // A folder has no diff to show, so the mode is moved to the whole file and the diff button is
    // switched off.
    EXPECT_EQ(pane.model()->codeDiffMode(), CodeDiffMode::file);
    EXPECT_FALSE(pane.header()->modeButton(CodeDiffMode::diff)->isEnabled());

    // Created directly because git does not report empty directories. The same folder view then
    // switches from its list to a label, and the count reads 0.
    ASSERT_TRUE(QDir(repo.path()).mkpath(u"void"_s));
    ASSERT_TRUE(open(untracked(u"void"_s)));
    ASSERT_EQ(pane.currentContent(), folder);
    EXPECT_EQ(folder->countLabel()->text(), u"0 item(s); not yet tracked by git."_s);
    EXPECT_EQ(folder->currentView(), folder->emptyLabel());
    EXPECT_EQ(folder->emptyLabel()->text(), u"(empty directory)"_s);
}

namespace {

// The pane over real git with the file shown from a chosen source.
class DiffPaneSources : public DiffPaneOnDisk
{
protected:
    // Preferences are shared by the whole test process, so the limit set by one test is removed
    // here even if that test fails halfway.
    ~DiffPaneSources() override { Preferences::shared().remove(u"largeFileSizeMB"_s); }

    // Like open(), but the caller also chooses the commit or the index side. It waits for the diff
    // load only; the whole file and images load afterwards and need a wait of their own.
    bool show(const FileChange &file, const std::optional<QString> &commit, bool staged)
    {
        const quint64 generation = pane.model()->loadGeneration();
        workspace.showDiff(file, commit, false, staged);
        pane.model()->activate();
        return serveEventsUntil([this, generation] {
            return pane.model()->loadGeneration() > generation &&
                   pane.model()->content() != DiffPaneModel::Content::loading;
        });
    }

    // Holds as soon as the view is idle, so it cannot tell new text from old when the view was
    // already there. Wait on the text itself in that case.
    bool fileShown()
    {
        return serveEventsUntil([this] {
            FileContentView *view = pane.codeDiffPane()->fileContentView();
            return view && !view->isLoading();
        });
    }

    // A square image whose side tells the versions apart, since the tests read the dimensions and
    // not the pixels.
    static QByteArray png(int side)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

} // namespace

TEST_F(DiffPaneSources, TheIndexSideShowsTheIndexVersionOfTheWholeFile)
{
    // Builds three different versions of one file: "committed" in the last commit, "staged" in the
    // index and a third in the working tree. Whichever text appears names its source.
    repo.write(u"a.txt"_s, "committed\n");
    repo.commitAll(u"first"_s);
    repo.write(u"a.txt"_s, "staged\n");
    repo.git({u"add"_s, u"a.txt"_s});
    repo.write(u"a.txt"_s, "in the working tree\n");

    // The last argument selects the index side. The mode is changed only after the load and stays
    // on the whole file for the second half of the test.
    ASSERT_TRUE(show(tracked(u"a.txt"_s), std::nullopt, true));
    pane.model()->setCodeDiffMode(CodeDiffMode::file);
    ASSERT_TRUE(fileShown());
    EXPECT_EQ(pane.codeDiffPane()->fileContentView()->fileContent(), u"staged\n"_s);

    // The working-tree side shows the working tree's.
    ASSERT_TRUE(show(tracked(u"a.txt"_s, TrackedStatus::unmodified, TrackedStatus::modified), std::nullopt, false));
    // The view already exists and may still hold "staged", so a wait for it to be idle could end
    // too early. This one ends only when the new text has arrived.
    ASSERT_TRUE(serveEventsUntil([&] {
        return pane.codeDiffPane()->fileContentView()->fileContent() == std::optional(u"in the working tree\n"_s);
    }));
}

// A file replaced by a symbolic link shows both halves of git's diff, the old lines removed and
// the link's path added, without hunk buttons; its whole file is the link as git stores it.
TEST_F(DiffPaneSources, AFileReplacedByALinkShowsBothHalvesAndThePathTheLinkHolds)
{
    repo.write(u"target.txt"_s, "the target's own text\n");
    QByteArray lines;
    for (int i = 1; i <= 6; ++i)
        lines += "line " + QByteArray::number(i) + '\n';
    repo.write(u"link.txt"_s, lines);
    repo.commitAll(u"first"_s);
    repo.remove(u"link.txt"_s);
    // The link holds the relative text "target.txt", and git stores that text as the file's
    // content.
    ASSERT_TRUE(QFile::link(u"target.txt"_s, repo.filePath(u"link.txt"_s)));

    ASSERT_TRUE(show(tracked(u"link.txt"_s, TrackedStatus::unmodified, TrackedStatus::typeChanged), std::nullopt,
                     false));
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    HunkListView *hunks = pane.codeDiffPane()->hunkList();
    ASSERT_EQ(pane.codeDiffPane()->currentView(), hunks);
    // The change is a removal of one kind of file and the addition of another, so single hunks are
    // not offered for staging or discarding.
    EXPECT_FALSE(hunks->hasHunkActions());
    const QString rows = rowTexts(*hunks->rowModel()).join(u'\n');
    // The stored path has no line feed after it, which is why git's remark about the missing
    // newline must be among the rows.
    for (const QString &line : {u"line 1"_s, u"line 6"_s, u"target.txt"_s, u"No newline at end of file"_s})
        EXPECT_TRUE(rows.contains(line)) << line.toStdString() << " in\n" << rows.toStdString();
    // Text from the target would mean that the link had been followed.
    EXPECT_FALSE(rows.contains(u"own text"_s)) << rows.toStdString();
    saveLightAndDarkScreenshots(pane, u"diff-pane-type-change"_s, QSize(760, 420));

    pane.model()->setCodeDiffMode(CodeDiffMode::file);
    ASSERT_TRUE(fileShown());
    // Exactly the path, with no line feed added.
    EXPECT_EQ(pane.codeDiffPane()->fileContentView()->fileContent(), u"target.txt"_s);
}

// An untracked link is the path it holds, as git would add it; never the content it points to.
TEST_F(DiffPaneSources, AnUntrackedLinkShowsThePathItHolds)
{
    repo.write(u"target.txt"_s, "the target's own text\n");
    ASSERT_TRUE(QFile::link(u"target.txt"_s, repo.filePath(u"to-target"_s)));

    ASSERT_TRUE(show(untracked(u"to-target"_s), std::nullopt, false));
    // An untracked link goes to the code pane as a diff, unlike an ordinary untracked file, whose
    // text goes to the untracked view.
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    HunkListView *hunks = pane.codeDiffPane()->hunkList();
    ASSERT_EQ(pane.codeDiffPane()->currentView(), hunks);
    EXPECT_FALSE(hunks->hasHunkActions());
    const QString rows = rowTexts(*hunks->rowModel()).join(u'\n');
    EXPECT_TRUE(rows.contains(u"target.txt"_s)) << rows.toStdString();
    EXPECT_TRUE(rows.contains(u"No newline at end of file"_s)) << rows.toStdString();
    EXPECT_FALSE(rows.contains(u"own text"_s)) << rows.toStdString();
    saveLightAndDarkScreenshots(pane, u"diff-pane-untracked-link"_s, QSize(620, 260));

    pane.model()->setCodeDiffMode(CodeDiffMode::file);
    ASSERT_TRUE(fileShown());
    EXPECT_EQ(pane.codeDiffPane()->fileContentView()->fileContent(), u"target.txt"_s);
}

TEST_F(DiffPaneSources, TheIndexSideShowsTheIndexVersionOfAnImage)
{
    // The sides 4, 6 and 8 stand for the commit, the index and the working tree, so "6 x 6" can
    // only be the staged image.
    repo.write(u"logo.png"_s, png(4));
    repo.commitAll(u"first"_s);
    repo.write(u"logo.png"_s, png(6));
    repo.git({u"add"_s, u"logo.png"_s});
    repo.write(u"logo.png"_s, png(8));

    ASSERT_TRUE(show(tracked(u"logo.png"_s), std::nullopt, true));
    ASSERT_TRUE(serveEventsUntil([&] {
        // Fetched again on every turn, because the image view may not exist when the waiting
        // starts.
        ImageFileView *image = pane.codeDiffPane()->imageView();
        return image && image->state() != ImageFileView::State::loading;
    }));
    EXPECT_EQ(pane.codeDiffPane()->imageView()->dimensionsText(), u"6 x 6"_s);
}

TEST_F(DiffPaneSources, AChangedImageShowsBothVersionsSideBySide)
{
    // Versions with sides 4 and 6 are committed and 8 is left in the working tree. The second
    // commit must therefore show 4 beside 6, and the unstaged change 6 beside 8.
    repo.write(u"logo.png"_s, png(4));
    repo.commitAll(u"first"_s);
    repo.write(u"logo.png"_s, png(6));
    repo.commitAll(u"second"_s);
    repo.write(u"logo.png"_s, png(8));
    const QString second = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
    // Both views must exist and have finished, as each image loads on its own and either may be
    // the last. A failed load also ends the wait, so the dimensions are checked after it.
    const auto bothShown = [&] {
        return serveEventsUntil([&] {
            ImageFileView *before = pane.codeDiffPane()->oldImageView();
            ImageFileView *after = pane.codeDiffPane()->imageView();
            return before && after && before->state() != ImageFileView::State::loading
                && after->state() != ImageFileView::State::loading;
        });
    };

    ASSERT_TRUE(show(tracked(u"logo.png"_s), second, false));
    ASSERT_TRUE(bothShown());
    EXPECT_EQ(pane.codeDiffPane()->currentView(), pane.codeDiffPane()->imageComparison());
    EXPECT_EQ(pane.codeDiffPane()->oldImageView()->dimensionsText(), u"4 x 4"_s);
    EXPECT_EQ(pane.codeDiffPane()->imageView()->dimensionsText(), u"6 x 6"_s);
    // The older image ends before the newer one begins, so they are next to each other with the
    // old one on the left and do not overlap.
    EXPECT_LT(pane.codeDiffPane()->oldImageView()->geometry().right(), pane.codeDiffPane()->imageView()->geometry().left());

    // The working tree against the index.
    ASSERT_TRUE(show(tracked(u"logo.png"_s, TrackedStatus::unmodified, TrackedStatus::modified), std::nullopt, false));
    // Both views are still idle with the commit's images at first, and bothShown() alone could
    // accept those. Waiting for "8 x 8" makes sure that the new pair has begun to arrive.
    ASSERT_TRUE(serveEventsUntil([&] { return pane.codeDiffPane()->imageView()->dimensionsText() == u"8 x 8"_s; }));
    ASSERT_TRUE(bothShown());
    EXPECT_EQ(pane.codeDiffPane()->oldImageView()->dimensionsText(), u"6 x 6"_s);
    pane.resize(900, 500);
    saveLightAndDarkScreenshots(pane, u"diff-pane-image-comparison"_s, {900, 500});
}

TEST_F(DiffPaneSources, AnAddedOrDeletedImageShowsTheOneVersionItHas)
{
    // One commit adds the image and the next removes it, so each of the two commits has a version
    // on one side only.
    repo.write(u"logo.png"_s, png(4));
    repo.commitAll(u"added"_s);
    const QString added = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
    repo.git({u"rm"_s, u"-q"_s, u"logo.png"_s});
    repo.commitAll(u"deleted"_s);
    const QString deleted = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
    const auto settledOn = [&](ImageFileView *view) {
        return serveEventsUntil([&] { return view->state() != ImageFileView::State::loading; });
    };

    ASSERT_TRUE(show(tracked(u"logo.png"_s, TrackedStatus::added), added, false));
    ImageComparisonView *images = pane.codeDiffPane()->imageComparison();
    ASSERT_NE(images, nullptr);
    ASSERT_TRUE(settledOn(images->afterView()));
    EXPECT_TRUE(images->afterView()->isVisibleTo(images));
    // The missing side is hidden and not left as an empty or failed image.
    EXPECT_FALSE(images->beforeView()->isVisibleTo(images));
    EXPECT_EQ(images->afterView()->dimensionsText(), u"4 x 4"_s);

    // The comparison view is kept from the added image, so this also checks that the two halves
    // swap: before appears, after goes away.
    ASSERT_TRUE(show(tracked(u"logo.png"_s, TrackedStatus::deleted), deleted, false));
    ASSERT_TRUE(settledOn(images->beforeView()));
    EXPECT_TRUE(images->beforeView()->isVisibleTo(images));
    EXPECT_FALSE(images->afterView()->isVisibleTo(images));
    // The deleting commit does not contain the image, so these dimensions come from the version
    // before it.
    EXPECT_EQ(images->beforeView()->dimensionsText(), u"4 x 4"_s);
}

TEST_F(DiffPaneSources, ACommitsFileOverTheSizeLimitIsNeverRead)
{
    // Lowers the limit to 1 MB so that a file of moderate size counts as large. The fixture's
    // destructor removes the setting.
    Preferences::shared().setValue(u"largeFileSizeMB"_s, 1);
    QByteArray big;
    // Each line has 27 fixed bytes and the digits of its number. For 70,000 lines that is
    // 1,890,000 plus 338,890, or 2,228,890 bytes, well over the limit.
    for (int line = 0; line < 70'000; ++line)
        big += "line " + QByteArray::number(line) + " of a large text file\n";
    ASSERT_GT(big.size(), 1'000'000);
    repo.write(u"big.txt"_s, big);
    repo.write(u"small.txt"_s, "small\n");
    repo.commitAll(u"both"_s);
    const QString head = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();

    ASSERT_TRUE(show(tracked(u"big.txt"_s, TrackedStatus::added), head, false));
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::largeFileNotice);
    ASSERT_TRUE(pane.codeDiffPane()->inputs().inspection);
    // The size reported is that of the file in the commit, so the limit can be applied before any
    // of its text is loaded.
    EXPECT_EQ(pane.codeDiffPane()->inputs().inspection->metadata.size, quint64(big.size()));
    pane.model()->setCodeDiffMode(CodeDiffMode::file);
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::largeFileNotice);
    // The whole-file mode was requested and still no view was made for it, so the text was not
    // read there.
    EXPECT_EQ(pane.codeDiffPane()->fileContentView(), nullptr);

    // A file under the limit in the same commit is read as ever.
    ASSERT_TRUE(show(tracked(u"small.txt"_s, TrackedStatus::added), head, false));
    // The mode is still the whole file from the step above, which is why the small file appears as
    // text and not as hunks.
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::wholeFile);
    ASSERT_TRUE(fileShown());
    EXPECT_EQ(pane.codeDiffPane()->fileContentView()->fileContent(), u"small\n"_s);
}

// The symbol is chosen from the name alone, by its last character. "inner" is drawn as a document
// even if a folder of that name exists, so whoever builds the list decides by adding the slash.
TEST(DirectoryEntryRows, MarkOnlyNamesEndingInASlashAsFolders)
{
    EXPECT_EQ(DirectoryEntryDelegate::symbolFor(u"doc"_s), u"doc"_s);
    EXPECT_EQ(DirectoryEntryDelegate::symbolFor(u"inner"_s), u"doc"_s);
    EXPECT_EQ(DirectoryEntryDelegate::symbolFor(u"inner/"_s), u"folder"_s);
}

TEST_F(DiffPaneOnDisk, AnUntrackedImageIsShownWholeWithTheDiffModesDisabled)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The format follows from the file's extension, so this writes a real PNG.
    ASSERT_TRUE(image.save(repo.filePath(u"logo.png"_s)));
    ASSERT_TRUE(open(untracked(u"logo.png"_s)));
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::image);
    // There is no diff from git for an untracked image. The pane gets one marked as binary, and
    // the image route follows from that and the name.
    EXPECT_TRUE(pane.codeDiffPane()->inputs().fileDiff.isBinary);
    DiffPaneHeader *header = pane.header();
    EXPECT_TRUE(header->modeButton(CodeDiffMode::file)->isChecked());
    EXPECT_TRUE(header->modeButton(CodeDiffMode::file)->isEnabled());
    for (const CodeDiffMode mode : {CodeDiffMode::diff, CodeDiffMode::split}) {
        HeaderSymbolButton *button = header->modeButton(mode);
        // A disabled button must also look disabled: it is unchecked and drawn in the faintest
        // text level. The whole-file button stays usable and checked, since that is the mode in
        // effect.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->symbolColor(), foregroundStyle(button->palette(), ForegroundLevel::quaternary));
    }
    EXPECT_TRUE(header->fullContextButton()->isHidden());
}

TEST_F(DiffPaneTest, TheDiffOfTheFileGoesToTheCodeDiffPane)
{
    // The service answers with two files, and the wanted one is deliberately not the first. The
    // pane has to pick it by its path, and the id check below shows that it did.
    git->fileDiffs.insert(u"a"_s, fileDiff(u"other.swift"_s));
    git->fileDiffs.insert(u"b"_s, fileDiff(u"Sources/a.swift"_s));
    ASSERT_TRUE(open(tracked(u"Sources/a.swift"_s)));
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    const CodeDiffPane::Inputs &inputs = pane.codeDiffPane()->inputs();
    EXPECT_EQ(inputs.fileDiff.id, git->fileDiffs.value(u"b"_s).id);
    EXPECT_EQ(inputs.repoPath, repo.path());
    EXPECT_EQ(inputs.mode, CodeDiffMode::diff);
    EXPECT_FALSE(inputs.sourceCommit);
    ASSERT_TRUE(inputs.inspection);
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::unifiedHunks);

    // The mode reaches the code pane without a load.
    const quint64 generation = pane.model()->loadGeneration();
    pane.header()->modeButton(CodeDiffMode::split)->click();
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::splitHunks);
    EXPECT_TRUE(pane.header()->modeButton(CodeDiffMode::split)->isChecked());
    EXPECT_FALSE(pane.header()->modeButton(CodeDiffMode::diff)->isChecked());
    // A second click on the current mode keeps it.
    pane.header()->modeButton(CodeDiffMode::split)->click();
    EXPECT_TRUE(pane.header()->modeButton(CodeDiffMode::split)->isChecked());
    ManualScheduler::settle();
    EXPECT_EQ(pane.model()->loadGeneration(), generation);
}

TEST_F(DiffPaneTest, ACommitsFileIsReadFromThatCommit)
{
    // Commit diffs are looked up by the commit's name, so the selection below has to carry the
    // same one.
    git->commitDiffs.insert(u"abc"_s, fileDiff(u"a.swift"_s));
    ASSERT_TRUE(open(tracked(u"a.swift"_s), u"abc"_s));
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    EXPECT_EQ(pane.codeDiffPane()->inputs().sourceCommit, u"abc"_s);
    EXPECT_FALSE(pane.codeDiffPane()->inputs().inspection);
}

TEST_F(DiffPaneTest, AFailedLoadShowsTheErrorAndRetryLoadsOnceMore)
{
    git->hold(u"diff"_s);
    workspace.showDiff(tracked(u"a.swift"_s), std::nullopt, false, false);
    pane.model()->activate();
    // Held calls are counted from the start of the test and stay counted after they end. The first
    // load is call 0, and the retry will make the count 2.
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 1; }));
    EXPECT_EQ(pane.currentContent(), pane.loadingView());
    EXPECT_EQ(pane.loadingView()->text(), u"Loading diff..."_s);
    // The message contains an address with a user name and password. The pane must show the
    // address without them, so that they do not end up on the screen or in a screenshot.
    git->fail(u"diff"_s, 0,
              GitServiceError::commandFailed(u"git diff"_s, u"fatal: unable to access 'https://alice:s3cret@h/r.git'"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return pane.currentContent() == pane.errorView(); }));
    DiffLoadErrorView *error = pane.errorView();
    EXPECT_EQ(error->symbol()->name(), u"exclamationmark.triangle"_s);
    EXPECT_EQ(error->titleLabel()->text(), u"Failed to load diff"_s);
    EXPECT_TRUE(error->errorText().contains(u"https://h/r.git"_s)) << error->errorText().toStdString();
    EXPECT_FALSE(error->errorText().contains(u"s3cret"_s));
    EXPECT_EQ(error->retryButton()->text(), u"Retry"_s);
    EXPECT_EQ(error->retryButton()->kind(), TButtonKind::primary);

    error->retryButton()->click();
    // One click gives one new call, and the pane returns to the loading view while that call is
    // held.
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 2; }));
    EXPECT_EQ(pane.currentContent(), pane.loadingView());
    git->finish(u"diff"_s, 1, DiffResult{QUuid::createUuid(), {fileDiff(u"a.swift"_s)}});
    ASSERT_TRUE(serveEventsUntil([&] { return pane.currentContent() == pane.codeDiffPane(); }));
    // Runs any work still queued before the last count. If a retry had scheduled a second load, it
    // would show up here as a third call.
    ManualScheduler::settle();
    EXPECT_EQ(git->heldCount(u"diff"_s), 2);
}

TEST_F(DiffPaneTest, AFileThatNoLongerDiffersSaysSo)
{
    // The load succeeds but brings only another file's diff. That is an answer and not an error,
    // so the pane says that there is nothing to show.
    git->fileDiffs.insert(u"a"_s, fileDiff(u"other.swift"_s));
    ASSERT_TRUE(open(tracked(u"a.swift"_s)));
    EXPECT_EQ(pane.currentContent(), pane.noChangesLabel());
    EXPECT_EQ(pane.noChangesLabel()->text(), u"No changes to show"_s);
}

TEST_F(DiffPaneTest, ShowAnywayLetsTheCodePaneShowALargeFile)
{
    // The inspection is held so that the test can answer it with a large file, since the fake
    // would otherwise report ordinary text.
    git->hold(u"inspectFile"_s);
    git->fileDiffs.insert(u"a"_s, fileDiff(u"big.swift"_s));
    workspace.showDiff(tracked(u"big.swift"_s), std::nullopt, false, false);
    pane.model()->activate();
    // Runs the load up to its inspection call, which has to be waiting before it can be finished
    // below.
    ManualScheduler::settle();
    FileInspection large;
    large.policy = FileOpenPolicy::largeText;
    large.metadata.size = 20'000'000;
    git->finish(u"inspectFile"_s, 0, large);
    ASSERT_TRUE(settled());
    ASSERT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::largeFileNotice);
    // click() works on a button that is not shown on the screen, so the pane need not be visible.
    pane.codeDiffPane()->largeFileNotice()->button()->click();
    EXPECT_TRUE(pane.model()->forceLargeFile());
    // Checked without waiting: the diff had already been loaded behind the notice, and forcing
    // only changes which view is used.
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::unifiedHunks);
}

// One file and the way the header must draw it. The colour is a pointer to a member of the theme's
// status colours, so a case names the colour's role and the test looks up the value in the current
// theme.
struct IconCase
{
    const char *name;
    FileChange file;
    QString symbol;
    // A file-status colour; none: the secondary text colour.
    ThemeColor FileStatusColors::*color;
    bool showsOriginalPath;
};

void PrintTo(const IconCase &c, std::ostream *os) { *os << c.name; }

// Adds the old path and leaves the status alone, so a case can combine an old path with any
// status, a plain modification included.
FileChange withOriginal(FileChange file, const QString &originalPath)
{
    file.originalPath = originalPath;
    return file;
}

// Sets the status that the file list shows for the file, which the header prefers to the index
// side of the tracked status.
FileChange withDisplay(FileChange file, TrackedStatus status)
{
    file.displayStatus = status;
    return file;
}

class DiffPaneHeaderIcon : public DiffPaneTest, public testing::WithParamInterface<IconCase> {};

TEST_P(DiffPaneHeaderIcon, FollowsTheShownStatus)
{
    const IconCase &c = GetParam();
    // No load is started or awaited: the header follows the selection in the workspace as soon as
    // it changes.
    workspace.showDiff(c.file, std::nullopt, false, false);
    DiffPaneHeader *header = pane.header();
    ASSERT_FALSE(header->fileIcon()->isHidden());
    EXPECT_EQ(header->fileIcon()->name(), c.symbol);
    const FileStatusColors &colors = theme->currentTheme().colors.fileStatus;
    // A null pointer means that no status colour applies, and the secondary text colour is
    // expected instead.
    EXPECT_EQ(header->fileIcon()->color(), c.color ? (colors.*c.color).color()
                                                   : foregroundStyle(header->palette(), ForegroundLevel::secondary));
    EXPECT_EQ(header->pathLabel()->text(), c.file.path);
    EXPECT_EQ(!header->originalPathRow()->isHidden(), c.showsOriginalPath);
    if (c.showsOriginalPath) {
        EXPECT_EQ(header->originalPathLabel()->text(), *c.file.originalPath);
    }
}

// Symbol and colour are decided separately. A copy has its own symbol but shares the colour of a
// rename, and an untracked file with the letter for added gets the plus symbol but keeps the
// secondary colour.
INSTANTIATE_TEST_SUITE_P(
    Statuses, DiffPaneHeaderIcon,
    testing::Values(
        IconCase{"added", tracked(u"a"_s, TrackedStatus::added), u"plus.circle"_s, &FileStatusColors::added, false},
        IconCase{"deleted", tracked(u"a"_s, TrackedStatus::deleted), u"minus.circle"_s, &FileStatusColors::deleted, false},
        IconCase{"renamed", withOriginal(tracked(u"new/a.c"_s, TrackedStatus::renamed), u"old/a.c"_s),
                 u"arrow.right.circle"_s, &FileStatusColors::renamed, true},
        IconCase{"copied", withOriginal(tracked(u"b.c"_s, TrackedStatus::copied), u"a.c"_s), u"doc.on.doc"_s,
                 &FileStatusColors::renamed, true},
        IconCase{"modified", tracked(u"a"_s, TrackedStatus::modified), u"doc.text"_s, &FileStatusColors::modified, false},
        IconCase{"type_changed", tracked(u"a"_s, TrackedStatus::typeChanged), u"doc.text"_s,
                 &FileStatusColors::modified, false},
        // The unstaged side of a tracked file: its list's letter wins over the index side.
        IconCase{"display_status", withDisplay(tracked(u"a"_s, TrackedStatus::unmodified), TrackedStatus::deleted),
                 u"minus.circle"_s, &FileStatusColors::deleted, false},
        IconCase{"unmodified", tracked(u"a"_s, TrackedStatus::unmodified), u"doc.text"_s, nullptr, false},
        // An old path alone is no rename.
        IconCase{"modified_with_old_path", withOriginal(tracked(u"a"_s), u"b"_s), u"doc.text"_s,
                 &FileStatusColors::modified, false},
        IconCase{"untracked", untracked(u"a"_s), u"doc.text"_s, nullptr, false},
        IconCase{"untracked_with_a_letter", withDisplay(untracked(u"a"_s), TrackedStatus::added), u"plus.circle"_s,
                 nullptr, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A line break or a tab in a name is legal, but it would break the one-line header. The labels
// show them as a backslash with a letter, while the selected file keeps its true path, which git
// and the disk need.
TEST_F(DiffPaneTest, TheHeaderShowsANameWithALineBreakOnOneLine)
{
    workspace.showDiff(withOriginal(tracked(u"dir/new\nline.txt"_s, TrackedStatus::renamed), u"old\tname.txt"_s),
                       std::nullopt, false, false);
    DiffPaneHeader *header = pane.header();
    EXPECT_EQ(header->pathLabel()->text(), u"dir/new\\nline.txt"_s);
    EXPECT_EQ(header->originalPathLabel()->text(), u"old\\tname.txt"_s);
    EXPECT_EQ(workspace.selectedDiffFile()->path, u"dir/new\nline.txt"_s);
}

TEST_F(DiffPaneTest, WithoutAFileTheHeaderHasOnlyItsControls)
{
    DiffPaneHeader *header = pane.header();
    EXPECT_TRUE(header->fileIcon()->isHidden());
    // The path may be hidden on its own or together with the row that holds it, and either is
    // accepted.
    EXPECT_TRUE(header->pathLabel()->isHidden() || header->pathLabel()->parentWidget()->isHidden());
    EXPECT_FALSE(header->closeButton()->isHidden());
    EXPECT_FALSE(header->modeButton(CodeDiffMode::diff)->isHidden());
}

struct MarkdownToggleCase
{
    const char *name;
    QString path;
    bool shown;
};

void PrintTo(const MarkdownToggleCase &c, std::ostream *os) { *os << c.name; }

// Each case checks the toggle twice: in the initial mode, where it depends on the file's name, and
// in the whole-file mode, where it is hidden for every name.
class DiffPaneMarkdownToggle : public DiffPaneTest, public testing::WithParamInterface<MarkdownToggleCase> {};

TEST_P(DiffPaneMarkdownToggle, ShowsForMarkdownFilesOutsideTheWholeFileMode)
{
    workspace.showDiff(tracked(GetParam().path), std::nullopt, false, false);
    HeaderSymbolButton *toggle = pane.header()->markdownButton();
    EXPECT_EQ(!toggle->isHidden(), GetParam().shown);
    EXPECT_EQ(toggle->toolTip(), u"Render as markdown"_s);
    // In the whole-file mode there is no surrounding context to widen either, so the full-context
    // button goes away together with the Markdown toggle.
    pane.model()->setCodeDiffMode(CodeDiffMode::file);
    EXPECT_TRUE(toggle->isHidden());
    EXPECT_TRUE(pane.header()->fullContextButton()->isHidden());
}

// Capitals make no difference and folders in the path are ignored, but only the ending ".md"
// counts: "notes.markdown" gets no toggle.
INSTANTIATE_TEST_SUITE_P(Paths, DiffPaneMarkdownToggle,
                         testing::Values(MarkdownToggleCase{"capitals", u"README.MD"_s, true},
                                         MarkdownToggleCase{"nested", u"docs/guide.md"_s, true},
                                         MarkdownToggleCase{"spelled_out", u"notes.markdown"_s, false},
                                         MarkdownToggleCase{"swift", u"a.swift"_s, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiffPaneTest, TheMarkdownToggleShowsTheRenderedFile)
{
    git->fileDiffs.insert(u"a"_s, fileDiff(u"README.md"_s));
    // The diff comes from the fake service, but the rendered view needs the text of the whole
    // file, so it has to exist on disk.
    repo.write(u"README.md"_s, "# Title\n");
    ASSERT_TRUE(open(tracked(u"README.md"_s)));
    // One click changes two settings, the whole-file mode and the rendering, and then hides the
    // button that was clicked, because it belongs to the diff modes.
    pane.header()->markdownButton()->click();
    EXPECT_EQ(pane.model()->codeDiffMode(), CodeDiffMode::file);
    EXPECT_TRUE(pane.model()->renderMarkdown());
    EXPECT_TRUE(pane.header()->markdownButton()->isHidden());
    EXPECT_TRUE(pane.codeDiffPane()->inputs().renderMarkdown);
    EXPECT_EQ(pane.codeDiffPane()->content().kind, CodeDiffContent::Kind::wholeFile);
    pane.header()->modeButton(CodeDiffMode::diff)->click();
    // Choosing a diff mode ends the rendering as well, so a later return to the whole file starts
    // with plain text.
    EXPECT_FALSE(pane.codeDiffPane()->inputs().renderMarkdown);
}

TEST_F(DiffPaneTest, TheFullContextToggleReloadsWithTheWholeFile)
{
    // The calls are left pending on purpose: the test looks at the arguments of each request and
    // needs no answer to them.
    git->hold(u"diff"_s);
    workspace.showDiff(tracked(u"a.swift"_s), std::nullopt, false, false);
    pane.model()->activate();
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 1; }));
    HeaderSymbolButton *toggle = pane.header()->fullContextButton();
    EXPECT_EQ(toggle->symbol(), u"doc.text.magnifyingglass"_s);
    EXPECT_EQ(toggle->toolTip(), u"Show full file"_s);
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    // The tooltip names what the next click will do and not the current state, so it changes
    // together with the checked mark.
    EXPECT_EQ(toggle->toolTip(), u"Show changes only"_s);
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 2; }));
    // The last argument is the number of context lines. A number larger than the sample files need
    // makes the diff carry the whole file, and an empty string leaves git's own amount.
    EXPECT_EQ(git->heldCall(u"diff"_s, 1).arguments.last(), u"99999"_s);
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 3; }));
    EXPECT_EQ(git->heldCall(u"diff"_s, 2).arguments.last(), QString());
}

TEST_F(DiffPaneTest, CloseClosesTheTabsDiffAndLeavesThePaneAlone)
{
    RecordingLogSink log;
    git->fileDiffs.insert(u"a"_s, fileDiff(u"a.swift"_s));
    ASSERT_TRUE(open(tracked(u"a.swift"_s)));
    // Moves two settings away from their defaults, so that a reset of the pane on closing would be
    // noticed at the end.
    pane.model()->setCodeDiffMode(CodeDiffMode::split);
    pane.model()->setFullContext(true);
    ASSERT_TRUE(settled());
    // Drops what the loads have logged, so that the check below sees only the lines written by
    // closing.
    log.clear();
    EXPECT_EQ(pane.header()->closeButton()->toolTip(), u"Close diff"_s);
    pane.header()->closeButton()->click();
    EXPECT_EQ(log.lines(u"ui"_s), QStringList{u"Closing diff pane"_s});
    // Closing changes the visibility kept in the workspace. The mode and the full context stay in
    // the pane's model for the next file.
    EXPECT_FALSE(workspace.isDiffPaneVisible());
    EXPECT_EQ(pane.model()->codeDiffMode(), CodeDiffMode::split);
    EXPECT_TRUE(pane.model()->fullContext());
}

TEST_F(DiffPaneTest, RendersItsStates)
{
    git->fileDiffs.insert(u"a"_s, fileDiff(u"Sources/App/Greeting.swift"_s));
    FileChange renamed = withOriginal(tracked(u"Sources/App/Greeting.swift"_s, TrackedStatus::renamed),
                                      u"Sources/Greeting.swift"_s);
    // Shown from the index side as a rename, so the picture includes the old path in the header.
    ASSERT_TRUE(open(renamed, std::nullopt, true));
    saveLightAndDarkScreenshots(pane, u"diff-pane-hunks"_s, QSize(760, 420));
    EXPECT_EQ(pane.currentContent(), pane.codeDiffPane());

    repo.write(u"README.md"_s, "# Tovik\n\nA desktop client.\n");
    // The earlier diff is removed first, and the same key is then used for the README.
    git->fileDiffs.clear();
    git->fileDiffs.insert(u"a"_s, fileDiff(u"README.md"_s));
    ASSERT_TRUE(open(tracked(u"README.md"_s)));
    pane.model()->setCodeDiffMode(CodeDiffMode::split);
    saveLightAndDarkScreenshots(pane, u"diff-pane-split"_s, QSize(760, 420));

    git->hold(u"diff"_s);
    // No activate() here: the pane is already active from the calls above, so a new selection
    // starts its load by itself.
    workspace.showDiff(tracked(u"a.swift"_s), std::nullopt, false, false);
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"diff"_s) == 1; }));
    git->fail(u"diff"_s, 0, GitServiceError::commandFailed(u"diff"_s, u"fatal: bad object HEAD"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return pane.currentContent() == pane.errorView(); }));
    saveLightAndDarkScreenshots(pane, u"diff-pane-error"_s, QSize(560, 360));
}

TEST_F(DiffPaneOnDisk, RendersUntrackedFilesAndFolders)
{
    repo.write(u"src/main.c"_s, "#include <stdio.h>\n\nint main(void)\n{\n    puts(\"hello\");\n    return 0;\n}\n");
    ASSERT_TRUE(open(untracked(u"src/main.c"_s)));
    ASSERT_EQ(pane.currentContent(), pane.untrackedFileView());
    saveLightAndDarkScreenshots(pane, u"diff-pane-untracked-file"_s, QSize(620, 300));

    // The long name is there to show the shortening in the middle at this narrow width, next to a
    // nested folder and a short name.
    for (const QString &name : {u"assets/logo.svg"_s, u"assets/icons/a.svg"_s, u"assets/a-very-long-file-name-that-gets-shortened-in-the-middle.txt"_s})
        repo.write(name, "1\n");
    ASSERT_TRUE(open(untracked(u"assets"_s)));
    ASSERT_EQ(pane.currentContent(), pane.untrackedFolderView());
    saveLightAndDarkScreenshots(pane, u"diff-pane-untracked-folder"_s, QSize(420, 260));
}

// "Render as markdown" on an untracked Markdown file renders it, headings and lists, as a tracked
// file is rendered; never its source lines marked as added.
TEST_F(DiffPaneOnDisk, AnUntrackedMarkdownFileIsRendered)
{
    repo.write(u"NOTES.md"_s, "# Release notes\n\nThe **first** cut:\n\n- fast\n- small\n");
    ASSERT_TRUE(open(untracked(u"NOTES.md"_s)));
    ASSERT_EQ(pane.currentContent(), pane.untrackedFileView());
    // The toggle must be offered for an untracked file too, and not only for one with a diff from
    // git.
    ASSERT_FALSE(pane.header()->markdownButton()->isHidden());

    pane.header()->markdownButton()->click();

    ASSERT_NE(pane.untrackedRenderedView(), nullptr);
    ASSERT_EQ(pane.currentContent(), pane.untrackedRenderedView());
    MarkdownTextView *rendered = pane.untrackedRenderedView()->markdownView();
    ASSERT_NE(rendered, nullptr);
    EXPECT_TRUE(rendered->isVisibleTo(&pane));
    // The document is built through the event loop. Before the build starts the view may be idle
    // and empty, so the wait asks for both a finished build and some text.
    ASSERT_TRUE(serveEventsUntil([&] { return !rendered->isBuilding() && !rendered->toPlainText().isEmpty(); }));
    const QString shown = rendered->toPlainText();
    EXPECT_TRUE(shown.startsWith(u"Release notes"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"The first cut:"_s)) << shown.toStdString();
    // The marks of the source must be gone: a heading sign or a pair of asterisks would mean that
    // the raw text was shown.
    EXPECT_FALSE(shown.contains(u"# "_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"**"_s)) << shown.toStdString();
    // The heading is drawn as one: larger than the paragraph under it.
    const auto lineHeightOf = [&](const QString &text) {
        for (QTextBlock block = rendered->document()->begin(); block.isValid(); block = block.next())
            if (block.text() == text)
                return QFontMetricsF(block.begin().fragment().charFormat().font()).height();
        return qreal(0);
    };
    // Rules out the 0 for a missing paragraph, which would let the comparison below pass for the
    // wrong reason.
    EXPECT_GT(lineHeightOf(u"The first cut:"_s), 0);
    EXPECT_GT(lineHeightOf(u"Release notes"_s), lineHeightOf(u"The first cut:"_s));

    pane.resize(620, 300);
    // The pictures are taken step by step and not by the usual helper, because a change of scheme
    // can rebuild the document and the picture has to wait for that.
    for (const auto &[scheme, name] : {std::pair{ColorScheme::light, u"diff-pane-untracked-markdown-light"_s},
                                       std::pair{ColorScheme::dark, u"diff-pane-untracked-markdown-dark"_s}}) {
        setScheme(pane, scheme);
        ASSERT_TRUE(serveEventsUntil([&] { return !rendered->isBuilding(); }));
        saveScreenshot(pane, name);
    }

    // Back in the unified mode: its lines as added lines again.
    pane.header()->modeButton(CodeDiffMode::diff)->click();
    EXPECT_EQ(pane.currentContent(), pane.untrackedFileView());
}

namespace {

// A merge stopped on four conflicts: text changed on both sides, a binary file changed on both,
// a file they deleted (UD) and one we deleted (DU).
class DiffPaneConflicts : public DiffPaneOnDisk
{
protected:
    DiffPaneConflicts()
    {
        // Each entry gives a path with its base, our and their content, and an empty value stands
        // for a side that deleted the file. The binary contents start with a zero byte, so their
        // lengths are given explicitly: two bytes and "base" make 6, two bytes and "theirs" make
        // 8.
        divergeBranches(repo, {{u"t.txt"_s, "a\nb\nc\n", "a\nours\nc\n", "a\ntheirs\nc\n"},
                               {u"bin.dat"_s, QByteArray("\0\1base", 6), QByteArray("\0\1ours", 6),
                                QByteArray("\0\1theirs", 8)},
                               {u"ud.txt"_s, "base\n", "ours\n", std::nullopt},
                               {u"du.txt"_s, "base\n", std::nullopt, "theirs\n"}});
        // The merge is meant to stop. An exit code of zero would mean that there is no conflict to
        // test.
        EXPECT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);
        // The files come from git's own status, so they carry the real conflict types and need not
        // be built by hand.
        for (const FileChange &file : git->status(repo.entry()).result().files)
            files.insert(file.path, file);
    }

    QHash<QString, FileChange> files;
};

} // namespace

// A conflicted file never says "No changes to show": its text with the markers against our side,
// or a sentence saying what its conflict is when there is no text to show.
TEST_F(DiffPaneConflicts, ShowEachConflictsDiffOrWhatItIs)
{
    ASSERT_EQ(files.size(), 4);

    ASSERT_TRUE(open(files.value(u"t.txt"_s)));
    // The text conflict is handled as an ordinary diff, while the other three end in the separate
    // conflict content checked further down.
    ASSERT_EQ(pane.model()->content(), DiffPaneModel::Content::diff);
    ASSERT_EQ(pane.currentContent(), pane.codeDiffPane());
    const FileDiff &text = pane.codeDiffPane()->inputs().fileDiff;
    ASSERT_EQ(text.hunks.size(), 1);
    QStringList lines;
    // Puts each line's type in front of its text, which gives the familiar form of a patch and
    // lets one list check both.
    for (const DiffLine &line : text.hunks.first().lines)
        lines.append(rawValue(line.type) + line.content);
    // The diff runs from our version to the file with its markers. "ours" is in both and stays
    // unmarked, while the three marker lines and "theirs" are additions.
    EXPECT_EQ(lines, (QStringList{u" a"_s, u"+<<<<<<< HEAD"_s, u" ours"_s, u"+======="_s, u"+theirs"_s,
                                  u"+>>>>>>> other"_s, u" c"_s}));
    // No patch applies to a path with conflict stages: no hunk buttons.
    EXPECT_FALSE(pane.codeDiffPane()->hunkList()->hasHunkActions());
    saveLightAndDarkScreenshots(pane, u"diff-pane-text-conflict"_s, QSize(760, 360));

    const struct
    {
        QString path;
        QString note;
    } notes[] = {
        {u"bin.dat"_s, u"Both sides changed this binary file. Accept Ours or Accept Theirs keeps that side's version."_s},
        {u"ud.txt"_s, u"Changed on our side, deleted on theirs. Accept Ours keeps our version; Accept Theirs deletes "
                      u"the file."_s},
        {u"du.txt"_s, u"Deleted on our side, changed on theirs. Accept Ours deletes the file; Accept Theirs keeps "
                      u"their version."_s},
    };
    // All three notes appear in the same label, one after another, so each round also checks that
    // the text of the previous conflict is replaced.
    for (const auto &row : notes) {
        ASSERT_TRUE(open(files.value(row.path))) << row.path.toStdString();
        EXPECT_EQ(pane.model()->content(), DiffPaneModel::Content::conflict) << row.path.toStdString();
        EXPECT_EQ(pane.currentContent(), pane.conflictLabel()) << row.path.toStdString();
        EXPECT_EQ(pane.conflictLabel()->text(), row.note);
    }
    saveLightAndDarkScreenshots(pane, u"diff-pane-conflict-note"_s, QSize(560, 300));
}

// A file only one side added: the diff pane names the side that has it in the merge editor's own
// words, and what each choice does.
TEST(DiffPaneConflictNotes, AFileOnlyOneSideAddedIsNamedAsTheMergeEditorNamesIt)
{
    // These two conflicts are checked on the functions directly, as the merge in the fixture does
    // not produce them.
    EXPECT_EQ(DiffPaneModel::conflictDescription(ConflictType::addedByUs, false),
              u"Only our side has this file. Accept Ours keeps it; Accept Theirs deletes it."_s);
    EXPECT_EQ(DiffPaneModel::conflictDescription(ConflictType::addedByThem, false),
              u"Only their side has this file. Accept Ours deletes it; Accept Theirs keeps it."_s);
    // The second argument selects the side, true for theirs and false for ours, as the results
    // show. A sentence comes back only for the side that lacks the file: with addedByUs that is
    // theirs, so true gives the text and false gives nothing.
    EXPECT_EQ(ConflictWording::sideWithoutFile(ConflictType::addedByUs, true), u"Only our side has this file"_s);
    EXPECT_EQ(ConflictWording::sideWithoutFile(ConflictType::addedByUs, false), std::nullopt);
    EXPECT_EQ(ConflictWording::sideWithoutFile(ConflictType::addedByThem, false), u"Only their side has this file"_s);
    EXPECT_EQ(ConflictWording::sideWithoutFile(ConflictType::deletedByUs, false), u"Deleted on this side"_s);
    EXPECT_EQ(ConflictWording::sideWithoutFile(ConflictType::deletedByUs, true), std::nullopt);
}
