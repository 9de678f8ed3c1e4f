#pragma once

#include "Models/CodeDiffMode.h"
#include "Models/DiffResult.h"
#include "Models/FileChange.h"
#include "Models/FileInspection.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class DiffDetailViewModel;
class GitServiceProtocol;
class WorkspaceViewModel;

// The state of a tab's diff pane: which file it shows and from where (read from the tab's
// workspace model), what the last load found, and how the user wants it shown. A load runs
// when the pane is first shown and again whenever the reload key changes; the display mode,
// the Markdown switch and "Show Anyway" never load. GUI thread only.
class DiffPaneModel : public QObject
{
    Q_OBJECT

public:
    // What the pane's content area shows, in the order the cases are tried.
    enum class Content {
        untrackedFolder,
        untrackedFile,
        // An untracked file's text while the user asked for Markdown rendering.
        untrackedMarkdown,
        // An unmerged file whose conflict has no lines of text to show (binary, or one side
        // deleted it): conflictNote() says what the conflict is.
        conflict,
        diff,
        error,
        // A load ended and the path no longer differs.
        noChanges,
        loading,
    };

    // Both models must outlive this one (the tab owns all three).
    // A finished hunk action tells the tab through diffViewModel's needsStatusRefresh.
    DiffPaneModel(WorkspaceViewModel *workspace, DiffDetailViewModel *diffViewModel, QObject *parent = nullptr);
    ~DiffPaneModel() override;

    WorkspaceViewModel *workspace() const { return m_workspace; }
    DiffDetailViewModel *diffViewModel() const { return m_diff; }

    // The pane is on screen: the first load runs now; later key changes load on the next turn
    // of the event loop, so the several values one selection writes cause one load.
    void activate();
    bool isActive() const { return m_active; }

    // "<repository>|<path>|<commit>|<staged>|<full context>|<retry token>".
    QString reloadKey() const;
    // Clears the last results, then inspects the path and loads its diff or its untracked
    // content. Never fails outward: a failure lands in diffLoadError. A newer load makes the
    // results of this one be dropped.
    QCoro::Task<> loadDiff();
    // Reads the shown working-tree or index file again without clearing what is shown, on the
    // next turn of the event loop (several requests make one read). Results that differ replace
    // the shown ones; a failure keeps them. A commit's file is never read again.
    void scheduleInPlaceReload();
    quint64 loadGeneration() const { return m_loadGeneration; }

    // Image, unsupported file or folder by the inspection; without one, a binary diff.
    bool shouldForceFileMode() const;
    bool isUntrackedDirectory() const;
    Content content() const;

    const std::optional<DiffResult> &cachedDiff() const { return m_cachedDiff; }
    // The commit the last load read the file from; none for the working tree and the index.
    const std::optional<QString> &loadedCommit() const { return m_loadedCommit; }
    // The last load showed the index side of a working-tree change: the whole file and the
    // image are then the index's version.
    bool loadedFromIndex() const { return m_loadedFromIndex; }
    // Reads a git object of the tab's repository, e.g. a commit's version of the file; empty
    // without a repository.
    std::function<QFuture<QByteArray>(const QString &object)> blobReader() const;
    // The first file of cachedDiff, when there is one.
    const FileDiff *shownFile() const;
    const std::optional<QString> &diffLoadError() const { return m_diffLoadError; }
    // What the selected unmerged file's conflict is, while content() is conflict; else none.
    std::optional<QString> conflictNote() const;
    // The sentence for a conflict of this kind whose text cannot be shown.
    static QString conflictDescription(ConflictType type, bool isBinary);
    const std::optional<QString> &untrackedContent() const { return m_untrackedContent; }
    const std::optional<FileInspection> &fileInspection() const { return m_fileInspection; }
    // The inspection's folder entries, or none.
    QStringList directoryEntries() const;
    int diffRetryToken() const { return m_diffRetryToken; }

    // The mode shown: the user's choice, or the whole file while the shown file has no diff to
    // show (shouldForceFileMode); the next file opens in the user's choice again.
    CodeDiffMode codeDiffMode() const { return m_codeDiffMode; }
    // The user's choice.
    void setCodeDiffMode(CodeDiffMode mode);
    bool fullContext() const { return m_fullContext; }
    void setFullContext(bool fullContext);
    bool renderMarkdown() const { return m_renderMarkdown; }
    // The whole-file mode, then the rendered Markdown.
    void showRenderedMarkdown();
    bool forceLargeFile() const { return m_forceLargeFile; }
    // "Show Anyway": until the next load. A large untracked file is then read whole and shown as
    // an untracked file's lines are. A file beyond the display limit is left alone.
    void showLargeFileAnyway();
    // A large untracked file is being read after "Show Anyway".
    bool isReadingUntracked() const { return m_readingUntracked; }
    // Loads once more.
    void retry();

    // Hunk actions. The pane's working-tree side offers stage and discard, its index side
    // unstage; a commit's diff offers none, nor does full context (its one whole-file hunk is
    // never a hunk of git's own diff, so every action on it would fail), nor an unmerged file
    // (no patch applies to a path with conflict stages), nor an untracked file (git has no diff
    // of it), nor a file replaced by one of another type (each hunk is half of the change: one
    // alone stages a deletion or fails, so the whole file is staged or discarded instead).
    using HunkCallback = std::function<void(const DiffHunk &)>;
    struct HunkCallbacks
    {
        HunkCallback onStageHunk;
        HunkCallback onUnstageHunk;
        HunkCallback onDiscardHunk;
    };
    HunkCallbacks hunkCallbacks() const;

    // Each starts the action on the selected file and returns at once; nothing happens without
    // a repository or a selected file. A success reloads the diff, then refreshes the tab's
    // lists; a failure is logged, signalled and shown in hunkActionError.
    void stageHunk(const DiffHunk &hunk);
    void unstageHunk(const DiffHunk &hunk);
    void discardHunk(const DiffHunk &hunk);
    // Keeps the hunk and asks for confirmation.
    void requestDiscardHunk(const DiffHunk &hunk);
    // The confirmation's "Discard": discards the kept hunk.
    void confirmDiscardHunk();
    bool showDiscardHunkConfirm() const { return m_showDiscardHunkConfirm; }
    // The confirmation closed, by any button.
    void setShowDiscardHunkConfirm(bool show);
    // Kept until the next request.
    const std::optional<DiffHunk> &pendingDiscardHunk() const { return m_pendingDiscardHunk; }
    const std::optional<QString> &hunkActionError() const { return m_hunkActionError; }
    // The failure alert closed.
    void clearHunkActionError();

    // The selected file's path (or, without one, its old path) ends in ".md", in any case.
    static bool isMarkdownFile(const FileChange &file);
    // The status a header shows: the list's letter, else the index side of a tracked file.
    static std::optional<TrackedStatus> headerStatus(const FileChange &file);
    // The other name of a renamed or copied file: its diff and its hunk actions ask git with both
    // names, or git sees an added file.
    static std::optional<QString> otherName(const FileChange &file);
    // The diff of an untracked file that is not read as text: one added file, no hunks.
    static DiffResult untrackedDiff(const QString &path, bool isBinary);
    // The diff git would show when an untracked symbolic link is added: one line, its target.
    static DiffResult untrackedLinkDiff(const QString &path, const QString &target);
    // The text of an untracked file decoded strictly; the placeholder when it cannot be read or
    // does not decode. Blocking: run on a worker.
    static QString readUntrackedText(const QString &fullPath, QStringConverter::Encoding encoding);
    static QString unreadablePlaceholder();

Q_SIGNALS:
    // The selected file or where it comes from changed (the header follows it).
    void sourceChanged();
    // cachedDiff, diffLoadError, untrackedContent or fileInspection changed.
    void loadResultChanged();
    void codeDiffModeChanged();
    void fullContextChanged();
    void renderMarkdownChanged();
    void forceLargeFileChanged();
    void showDiscardHunkConfirmChanged();
    void hunkActionErrorChanged();

private:
    enum class HunkOperation { stage, unstage, discard };
    // What a hunk action says when the hunk pressed is no longer in git's diff at its turn.
    static QString hunkGoneText(HunkOperation operation, const QString &path);
    void startHunkAction(HunkOperation operation, const DiffHunk &hunk);
    static QCoro::Task<> runHunkAction(QPointer<DiffPaneModel> self, std::shared_ptr<GitServiceProtocol> service,
                                       QPointer<DiffDetailViewModel> diff, HunkOperation operation, RepoEntry repo,
                                       QString path, std::optional<QString> originalPath, DiffHunk hunk);
    void setHunkActionError(const std::optional<QString> &error);
    void scheduleReloadCheck();
    void checkReloadKey();
    enum class LoadKind { fresh, inPlace };
    struct LoadResults
    {
        std::optional<DiffResult> diff;
        std::optional<QString> error;
        std::optional<QString> untracked;
        std::optional<FileInspection> inspection;
    };
    QCoro::Task<> runLoad(LoadKind kind = LoadKind::fresh);
    QCoro::Task<> loadDiff(LoadKind kind);
    void applyResults(LoadResults results, LoadKind kind);
    // An untracked file's content, or its stand-in, shown as a load's results.
    QCoro::Task<> loadUntracked(LoadResults results, LoadKind kind, quint64 generation, RepoEntry repo, QString path);
    QCoro::Task<> readLargeUntracked(quint64 generation, QString fullPath, QStringConverter::Encoding encoding);
    void selectedFileChanged();
    void setRenderMarkdown(bool render);
    void setForceLargeFile(bool force);
    void showMode(CodeDiffMode mode);

    WorkspaceViewModel *m_workspace;
    DiffDetailViewModel *m_diff;

    bool m_active = false;
    bool m_reloadCheckPending = false;
    bool m_inPlaceReloadPending = false;
    std::optional<QString> m_loadedKey;
    // The path last seen, to tell a new path from a rewrite of the same one.
    std::optional<QString> m_observedPath;
    quint64 m_loadGeneration = 0;

    std::optional<DiffResult> m_cachedDiff;
    std::optional<QString> m_loadedCommit;
    bool m_loadedFromIndex = false;
    std::optional<QString> m_diffLoadError;
    std::optional<QString> m_untrackedContent;
    bool m_readingUntracked = false;
    std::optional<FileInspection> m_fileInspection;
    int m_diffRetryToken = 0;
    CodeDiffMode m_codeDiffMode = CodeDiffMode::diff;
    CodeDiffMode m_chosenMode = CodeDiffMode::diff;
    bool m_fullContext = false;
    bool m_renderMarkdown = false;
    bool m_forceLargeFile = false;
    bool m_showDiscardHunkConfirm = false;
    std::optional<DiffHunk> m_pendingDiscardHunk;
    std::optional<QString> m_hunkActionError;
};
