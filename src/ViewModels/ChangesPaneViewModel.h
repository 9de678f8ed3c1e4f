#pragma once

#include "Models/AmendBase.h"
#include "Models/ChangesDisplayMode.h"
#include "Models/ConflictEntry.h"
#include "Models/FileChange.h"
#include "Models/FileTreeNode.h"
#include "Models/ForcePushLease.h"
#include "Models/OperationResults.h"
#include "Models/RepoEntry.h"
#include "Models/StatusResult.h"
#include "Support/Log.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class ConflictTextCheck;
class GitServiceProtocol;

// The changes pane of one workspace tab: the working tree's status as an unstaged and a staged
// list, the filter over them, the selection, the staged line counts, the repository's
// in-progress state and the commit form. GUI thread; one per tab, living as long as the tab.
class ChangesPaneViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RepositoryState repoState READ repoState WRITE setRepoState NOTIFY repoStateChanged)
    Q_PROPERTY(bool isSearchActive READ isSearchActive WRITE setSearchActive NOTIFY isSearchActiveChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(ChangesDisplayMode displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(QList<FileChange> unstagedFiles READ unstagedFiles WRITE setUnstagedFiles
                   NOTIFY unstagedFilesChanged)
    Q_PROPERTY(QList<FileChange> stagedFiles READ stagedFiles WRITE setStagedFiles NOTIFY stagedFilesChanged)
    Q_PROPERTY(bool isUnstagedExpanded READ isUnstagedExpanded WRITE setUnstagedExpanded
                   NOTIFY isUnstagedExpandedChanged)
    Q_PROPERTY(bool isStagedExpanded READ isStagedExpanded WRITE setStagedExpanded
                   NOTIFY isStagedExpandedChanged)
    Q_PROPERTY(bool isDiscardingAll READ isDiscardingAll NOTIFY isDiscardingAllChanged)
    Q_PROPERTY(qint64 stagedAdditions READ stagedAdditions NOTIFY stagedAdditionsChanged)
    Q_PROPERTY(qint64 stagedDeletions READ stagedDeletions NOTIFY stagedDeletionsChanged)
    Q_PROPERTY(bool isAmend READ isAmend WRITE setAmend NOTIFY isAmendChanged)
    Q_PROPERTY(bool isCommitAndPush READ isCommitAndPush WRITE setCommitAndPush NOTIFY isCommitAndPushChanged)
    Q_PROPERTY(QString commitSubject READ commitSubject WRITE setCommitSubject NOTIFY commitSubjectChanged)
    Q_PROPERTY(QString commitDescription READ commitDescription WRITE setCommitDescription
                   NOTIFY commitDescriptionChanged)
    Q_PROPERTY(bool pendingAmendPushConfirmation READ pendingAmendPushConfirmation
                   NOTIFY pendingAmendPushConfirmationChanged)
    Q_PROPERTY(bool isCommitting READ isCommitting NOTIFY isCommittingChanged)
    Q_PROPERTY(bool isRecordingCommit READ isRecordingCommit NOTIFY isRecordingCommitChanged)
    Q_PROPERTY(bool isRunningControl READ isRunningControl NOTIFY isRunningControlChanged)
    Q_PROPERTY(QSet<FileChange> selectedFiles READ selectedFiles WRITE setSelectedFiles
                   NOTIFY selectedFilesChanged)
    Q_PROPERTY(QList<FileChange> filteredUnstagedFiles READ filteredUnstagedFiles
                   NOTIFY filteredUnstagedFilesChanged)
    Q_PROPERTY(QList<FileChange> filteredStagedFiles READ filteredStagedFiles
                   NOTIFY filteredStagedFilesChanged)

public:
    using TreeEntry = FileTreeEntry;

    static constexpr int subjectCharacterLimit = 72;

    // One status read as the two lists show it.
    struct SplitStatus
    {
        QList<FileChange> staged;
        QList<FileChange> unstaged;
    };
    // In git's order: a tracked path gives a staged entry ("staged:" + path) for its index side
    // and an unstaged entry for its worktree side, each with that side's letter in the index
    // position and as displayStatus; conflicts and untracked paths go unchanged to the unstaged
    // list; ignored paths to neither.
    static SplitStatus splitStatus(const QList<FileChange> &files);

    // Sets every field to its start value and does nothing else: no git, no log line.
    ChangesPaneViewModel(std::shared_ptr<GitServiceProtocol> service, const RepoEntry &repo,
                         QObject *parent = nullptr);
    ~ChangesPaneViewModel() override;

    const RepoEntry &repo() const { return m_repo; }
    // The git command service the model runs its operations on; views hand it to the models they
    // open (the merge editor's), and loads of their own go through it.
    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    quint64 refreshStatusGeneration() const { return m_refreshStatusGeneration; }

    RepositoryState repoState() const { return m_repoState; }
    bool isSearchActive() const { return m_isSearchActive; }
    const QString &searchText() const { return m_searchText; }
    ChangesDisplayMode displayMode() const { return m_displayMode; }
    const QHash<QString, QUuid> &conflictIDCache() const { return m_conflictIDCache; }
    const QList<FileChange> &unstagedFiles() const { return m_unstagedFiles; }
    const QList<FileChange> &stagedFiles() const { return m_stagedFiles; }
    bool isUnstagedExpanded() const { return m_isUnstagedExpanded; }
    bool isStagedExpanded() const { return m_isStagedExpanded; }
    bool isDiscardingAll() const { return m_isDiscardingAll; }
    qint64 stagedAdditions() const { return m_stagedAdditions; }
    qint64 stagedDeletions() const { return m_stagedDeletions; }
    bool isAmend() const { return m_isAmend; }
    bool isCommitAndPush() const { return m_isCommitAndPush; }
    const QString &commitSubject() const { return m_commitSubject; }
    const QString &commitDescription() const { return m_commitDescription; }
    bool pendingAmendPushConfirmation() const { return m_pendingAmendPushConfirmation; }
    // A commit run has not ended, its push included.
    bool isCommitting() const { return m_runningCommits > 0; }
    // A commit is being made and the form's status not yet read after it: the commit button
    // waits for it. A push that follows does not hold the form.
    bool isRecordingCommit() const { return m_recordingRun != 0; }
    // One of the controls of a stopped merge, rebase, cherry-pick or revert is running.
    bool isRunningControl() const { return m_isRunningControl; }
    const QSet<FileChange> &selectedFiles() const { return m_selectedFiles; }
    const QList<FileChange> &filteredUnstagedFiles() const { return m_filteredUnstagedFiles; }
    const QList<FileChange> &filteredStagedFiles() const { return m_filteredStagedFiles; }
    // A stage (for the unstaged list) or an unstage (for the staged list) of the path has been
    // asked for and git has not yet done it.
    bool isWaiting(const QString &path, bool inStagedList) const;

    // The four list and filter setters re-run applyFilter() after every write, equal or not.
    void setSearchActive(bool active);
    void setSearchText(const QString &text);
    void setUnstagedFiles(const QList<FileChange> &files);
    void setStagedFiles(const QList<FileChange> &files);
    void setRepoState(RepositoryState state);
    void setDisplayMode(ChangesDisplayMode mode);
    void setUnstagedExpanded(bool expanded);
    void setStagedExpanded(bool expanded);
    // Checking Amend on an empty form fills it with the last commit's subject and description.
    void setAmend(bool amend);
    // A commit message as the form shows it: the first line as subject, the rest as description,
    // without git's "#" comment lines (a message given on the command line keeps them).
    static std::pair<QString, QString> formTexts(const QString &message);
    void setCommitAndPush(bool push);
    void setCommitSubject(const QString &subject);
    void setCommitDescription(const QString &description);
    void setSelectedFiles(const QSet<FileChange> &files);

    // Set by the application model and the workspace tab after construction.
    ToastManager *toastManager() const { return m_toastManager; }
    void setToastManager(ToastManager *manager);

    // The first entry of the whole unstaged list, the filter notwithstanding, that the merge
    // editor can open (canMergeAsText). Its id stays the same while the path stays unmerged.
    std::optional<ConflictEntry> firstConflict();
    // An unmerged file the merge editor can work on as text: named in UTF-8, and not found by
    // the last finished check to be refused for good (a binary or non-UTF-8 stage, a binary
    // working-tree file, no plain file). Not known yet counts as text, and so does a file that
    // is missing or unreadable: the editor says what is wrong and reads it again.
    bool canMergeAsText(const FileChange &file) const;
    // The check of the latest refresh's conflicts has not ended; conflictsChecked() follows.
    bool isCheckingConflicts() const;
    // Some file of the unstaged list is unmerged, whether or not it can be merged as text.
    bool hasUnmergedFiles() const;
    // The conflict entry of an unmerged file; none for any other file.
    std::optional<ConflictEntry> conflictEntry(const FileChange &file);
    // Asks for the merge editor on an unmerged file (mergeEditorRequested); other files are
    // ignored.
    void openMergeEditor(const FileChange &file);
    // The merge editor wrote and staged the file at the path: it leaves the unstaged list at once
    // and is no longer offered to the editor, also by a status read that began before the save.
    // A status read that begins after it says again what is left.
    void conflictSaved(const QString &path);
    // The identity of the conflict at the path, made on first use.
    QUuid conflictID(const QString &path);
    bool isSubjectEmpty() const;
    QString commitButtonTitle() const;

    // Filters both lists by the search and puts renames, copies and type changes last.
    void applyFilter();
    // The filtered lists as folder trees, built on first read after each applyFilter().
    const QList<FileTreeNode> &unstagedTree() const;
    const QList<FileTreeNode> &stagedTree() const;

    // The first entry with exactly this path, and the removal of every such entry: a path is a
    // byte string on Linux, so two spellings of one accented name are two files. A path names
    // no entry whose name is not UTF-8 (its path only shows it).
    static std::optional<qsizetype> firstIndexWithPath(const QList<FileChange> &files, const QString &path);
    static QList<FileChange> removeAllWithPath(QList<FileChange> files, const QString &path);
    // The first entry of the same file (FileChange::isSameFile).
    static std::optional<qsizetype> firstIndexOfFile(const QList<FileChange> &files, const FileChange &file);
    // Why a file whose name is not UTF-8 cannot be acted on alone.
    static QString undecodableNameText(const QString &shownPath);
    // The same for an entry: it names the path that is not UTF-8 (of a rename, maybe the old one).
    static QString undecodableNameText(const FileChange &file);
    // What a discard of one file says when, by its turn, the file had nothing left to discard.
    static QString nothingToDiscardText(const QString &path);
    // What a discard of a tracked file's changes says when, by its turn, git no longer tracks it.
    static QString untrackedKeptText(const QString &path);
    // What a deletion of a file says when, by its turn, a folder has taken the file's place.
    static QString folderKeptText(const QString &path);
    // What Discard All says when it kept files that changed after it was asked.
    static QString changedSinceKeptText(qint64 discarded, qint64 kept);
    // Why a discard leaves a changed submodule as it is.
    static QString submoduleDiscardText(const FileChange &file);
    // A file whose name is not UTF-8 is never handed to git or the file system by its shown
    // path: the failure toast ("...: %@" with the reason) says why. True when a file was refused.
    bool refuseUndecodableNames(const QList<FileChange> &files, const QString &failureFormat);
    // The toast of a deletion from disk that failed or was refused for the reason given.
    static QString deleteFailureText(const FileChange &file, const QString &reason);
    // Says at once, with deleteFile's own words, that the file is kept for the reason the
    // removal would give (it holds a repository of its own), so nothing needs to ask about it.
    void refuseKeptItem(const FileChange &file, const QString &reason);

    // File operations: each changes the lists at once the way it should leave them, then does
    // its work and refreshes from git. Failures are toasts; nothing waits for them. Staging and
    // unstaging leave the lists as git has them and mark their files as waiting instead: the
    // call may wait in the repository's queue behind a long fetch.
    void stageFile(const FileChange &file);
    void unstageFile(const FileChange &file);
    void stageSelected(const QList<FileChange> &files);
    void unstageSelected(const QList<FileChange> &files);
    void stageAll();
    void unstageAll();
    // An untracked file is deleted; any other gets its working-tree copy back from the index.
    // What the row was when asked bounds it: a tracked file's discard that finds the file
    // untracked at its turn keeps it and says so.
    void discardFile(const FileChange &file);
    // Appends the path to the repository's .gitignore, at once.
    void ignoreFile(const FileChange &file);
    void stashFile(const FileChange &file);
    void resolveOurs(const FileChange &file);
    void resolveTheirs(const FileChange &file);
    // The controls of a stopped merge, rebase, cherry-pick or revert; one at a time, the others
    // are ignored meanwhile.
    void abortMerge();
    void abortRebase();
    void continueRebase();
    void skipRebase();
    void abortCherryPick();
    void abortRevert();
    // Removes the file from disk, at once. A file's row never removes a folder that has taken
    // its place by the turn: that is kept and said.
    void deleteFile(const FileChange &file);
    // Throws away the changes of the listed files (the pane's lists when the question was asked),
    // in whatever state git has them at its turn: unstaged, restored, or deleted when git does
    // not track them. A file changed since and not listed is kept, and a notice says how many
    // were. One run at a time. Without a list, the pane's lists as they are now.
    void discardAll();
    void discardAll(const QList<FileChange> &listed);

    // Reads the status and fills both lists; a newer refresh wins. Never fails to its caller.
    QCoro::Task<> refreshStatus();
    void toggleSearch();

    // Commits (or amends) the staged changes with the form's message, then pushes when asked.
    // Once the commit is made, the form's fields are emptied, except for text typed into them
    // while it was being made. Ignored while an earlier commit is being recorded; an earlier
    // run's push goes on beside it.
    void commit();
    // Stops the push of a commit run (by the number its activity report carries): its git ends,
    // and the commit stays.
    void stopPush(quint64 run);
    // Answers the force-push question of an amended, already published commit.
    void confirmAmendPush();
    void cancelAmendPush();
    // The tab closes: a waiting question is answered "stop", silently, the commit run ends at
    // its next step, and every push and fetch of the pane ends quietly; commits made stay.
    void cancelPendingWork();

Q_SIGNALS:
    void repoStateChanged(RepositoryState state);
    void isSearchActiveChanged(bool active);
    void searchTextChanged(const QString &text);
    void displayModeChanged(ChangesDisplayMode mode);
    void unstagedFilesChanged();
    void stagedFilesChanged();
    // A status answer was taken (the newest one): its files in git's order, staged and unstaged
    // together, for whoever shows the same working tree.
    void statusRead(const QList<FileChange> &files);
    void isUnstagedExpandedChanged(bool expanded);
    void isStagedExpandedChanged(bool expanded);
    void isDiscardingAllChanged(bool discarding);
    void stagedAdditionsChanged(qint64 additions);
    void stagedDeletionsChanged(qint64 deletions);
    void isAmendChanged(bool amend);
    void isCommitAndPushChanged(bool push);
    void commitSubjectChanged(const QString &subject);
    void commitDescriptionChanged(const QString &description);
    void pendingAmendPushConfirmationChanged(bool pending);
    void isCommittingChanged(bool committing);
    void isRecordingCommitChanged(bool recording);
    void isRunningControlChanged(bool running);
    // The old and the new selection, so a list can tell what to reselect.
    void selectedFilesChanged(const QSet<FileChange> &previous, const QSet<FileChange> &current);
    void filteredUnstagedFilesChanged();
    void filteredStagedFilesChanged();
    // A file started or stopped waiting for its stage or unstage.
    void waitingFilesChanged();
    // After a commit (and again after its push), the abort of a stopped operation and a finished
    // rebase: the branch's tip moved.
    void commitSucceeded();
    // After a file went into a stash.
    void stashCompleted();
    // A row asked for the merge editor on this conflict.
    void mergeEditorRequested(const ConflictEntry &conflict);
    // The status refresh found other conflicts that cannot be merged as text.
    void conflictsNotTextChanged();
    // The check of the latest refresh's conflicts ended.
    void conflictsChecked();
    // A commit run's step, by the run's number: a text while it works (a new text replaces the
    // run's last one), none when the run ends. A cancellable step may be stopped with stopPush().
    void activityChanged(quint64 run, const std::optional<QString> &message, bool cancellable);

private:
    QCoro::Task<> refreshStagedDiffStat(quint64 generation);
    QCoro::Task<> refreshRepoState(quint64 generation);
    // Which unmerged files of the unstaged list cannot be merged as text.
    QCoro::Task<> refreshConflictsNotText(quint64 generation);
    // Neither the subject nor the description holds anything but white space.
    bool isCommitFormEmpty() const;
    // Amend was ticked: records the commit it was ticked on (m_amendBase) and fills an empty form
    // with that commit's message.
    QCoro::Task<> takeAmendBase();
    // Fill an empty form with git's prepared message.
    QCoro::Task<> fillFormFromPreparedMessage();
    // Why the program filled the form.
    enum class FillReason { amend, preparedMessage };
    void fillForm(FillReason reason, const QString &subject, const QString &description);
    // The reason is over: the message filled for it goes, unless the user changed it.
    void withdrawFilledMessage(FillReason reason);
    void setStagedCounts(qint64 additions, qint64 deletions);
    void setDiscardingAll(bool discarding);
    void showToast(const QString &message, ToastType type);
    void removeUnstagedWithPath(const QString &path);
    // Marks the paths as waiting for the work, and unmarks them once it and its refresh ended.
    // `work` starts the git step in the action's turn.
    void stageOrUnstage(std::function<QFuture<void>()> work, bool toStaged, QStringList paths, const char *name,
                        QString failureFormat);
    QCoro::Task<> finishStaging(std::function<QFuture<void>()> work, bool toStaged, QStringList paths,
                                const char *name, QString failureFormat);
    QCoro::Task<> finishFileOperation(std::function<QFuture<void>()> start, const char *name,
                                      const Log::Logger &logger, QString failureFormat,
                                      std::function<void()> afterSuccess = {});
    QCoro::Task<> runDiscardFile(QString path, bool askedUntracked);
    QCoro::Task<> runIgnoreFile(QString path);
    QCoro::Task<> runDeleteFile(FileChange file);
    QCoro::Task<> runDiscardAll(QList<FileChange> listed);
    void setActivity(quint64 run, const std::optional<QString> &message, bool cancellable = false);
    void setRecordingRun(quint64 run);
    void setPendingAmendPushConfirmation(bool pending);
    // Resolves the waiting question, at most once.
    void answerAmendPush(bool publish);
    QFuture<bool> askToForcePush(quint64 run);
    // The form's two fields as they stood when a commit was asked for.
    struct FormTexts
    {
        QString subject;
        QString description;
    };
    // A commit was made from `committed`: a field that still holds its committed text is emptied,
    // one typed into meanwhile keeps what it holds now.
    void clearCommittedTexts(const FormTexts &committed);
    // An amend carries the base read when Amend was ticked; a commit an invalid future.
    using AmendBaseRead = QFuture<std::optional<AmendBase>>;
    QCoro::Task<> runCommit(quint64 run, QString message, FormTexts form, AmendBaseRead amendBase, bool amend,
                            bool push);
    QCoro::Task<> commitSteps(quint64 run, QString message, FormTexts form, AmendBaseRead amendBase, bool amend,
                              bool push);
    // `branch`: the branch the commit went to; `lease`: the remote tip a forced push may replace.
    QCoro::Task<> publish(quint64 run, bool amend, bool force, QString branch, std::optional<ForcePushLease> lease);
    bool startControl();
    // One of the service's aborts of a merge, rebase, cherry-pick or revert.
    using AbortCall = QFuture<void> (GitServiceProtocol::*)(const RepoEntry &);
    QCoro::Task<> runAbort(AbortCall abort, const char *name, QString success, QString failureFormat);
    QCoro::Task<> runRebaseStep(std::function<QFuture<InteractiveRebaseResult>()> start, bool isContinue);

    const std::shared_ptr<GitServiceProtocol> m_service;
    const RepoEntry m_repo;
    // The order of the repository's actions, shared with every model that acts on it.
    const std::shared_ptr<RepoActionQueue> m_actions;
    quint64 m_refreshStatusGeneration = 0;
    RepositoryState m_repoState;
    bool m_isSearchActive = false;
    QString m_searchText;
    ChangesDisplayMode m_displayMode = ChangesDisplayMode::list;
    QHash<QString, QUuid> m_conflictIDCache;
    // Paths the merge editor saved and staged, with the last refresh generation begun before.
    QHash<QString, quint64> m_savedConflicts;
    QList<FileChange> m_unstagedFiles;
    QList<FileChange> m_stagedFiles;
    bool m_isUnstagedExpanded = true;
    bool m_isStagedExpanded = true;
    bool m_isDiscardingAll = false;
    qint64 m_stagedAdditions = 0;
    qint64 m_stagedDeletions = 0;
    bool m_isAmend = false;
    // What the latest tick of Amend was ticked on; none when the read failed.
    QFuture<std::optional<AmendBase>> m_amendBase;
    // The prepared message of the merge, cherry-pick or revert under way has been offered once;
    // a form the user empties afterwards stays empty.
    bool m_preparedMessageOffered = false;
    struct FilledMessage
    {
        FillReason reason;
        QString subject;
        QString description;
    };
    // The message the program last put into the form, until its reason ends or a commit empties it.
    std::optional<FilledMessage> m_filledMessage;
    bool m_isCommitAndPush = false;
    QString m_commitSubject;
    QString m_commitDescription;
    bool m_pendingAmendPushConfirmation = false;
    std::optional<QPromise<bool>> m_pendingAmendPushContinuation;
    // The commit run that cancelPendingWork() stops, by number; 0 is none.
    quint64 m_commitTask = 0;
    quint64 m_lastCommitRun = 0;
    quint64 m_cancelledCommitRun = 0;
    int m_runningCommits = 0;
    // The run whose commit is being recorded; 0 is none.
    quint64 m_recordingRun = 0;
    // The pushes of the runs that publish now, by run.
    QHash<quint64, std::shared_ptr<RunningCall>> m_pushes;
    // Every push and fetch of the pane, ended when its tab closes.
    RunningCalls m_remoteCalls;
    bool m_isRunningControl = false;
    QSet<FileChange> m_selectedFiles;
    QList<FileChange> m_filteredUnstagedFiles;
    QList<FileChange> m_filteredStagedFiles;
    // Paths with a stage or an unstage under way, each counted once per running operation.
    QHash<QString, int> m_waitingToStage;
    QHash<QString, int> m_waitingToUnstage;
    // What the filtered lists were made from: a list still shared with its source, under the same
    // search, needs no new filter or tree. The search is absent when it filters nothing.
    QList<FileChange> m_unstagedFilterSource;
    QList<FileChange> m_stagedFilterSource;
    std::optional<QString> m_appliedSearch;
    mutable std::optional<QList<FileTreeNode>> m_unstagedTree;
    mutable std::optional<QList<FileTreeNode>> m_stagedTree;
    QPointer<ToastManager> m_toastManager;
    // Finds the unmerged files that cannot be merged as text; a child of this model.
    ConflictTextCheck *m_conflictTextCheck;
};
