/*
 * Drives a clone from the typed address to an opened repository. The setters feed one derived
 * flag, canClone, and startClone runs as a coroutine that ends in an error, a silent stop after
 * cancelling, a prompt for a repository without commits, or a request to close followed by a
 * delayed open. initializeAndPush is the sequel to the prompt: it writes a file, stages, commits
 * and pushes before the same close and open. The model can be destroyed during any wait, so code
 * after one touches members only once a QPointer has been checked.
 */
#include "ViewModels/CloneSheetModel.h"

#include "Models/CloneFolderName.h"
#include "Models/OperationCancelledError.h"
#include "Models/ExpandHomePath.h"
#include "Models/LastPathComponent.h"
#include "Models/RepoEntry.h"
#include "Models/TextTrimming.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/Scheduler.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/RunningCall.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QFile>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// Opening waits a moment after the sheet has closed, so the sheet is gone before the tab shows.
constexpr qint64 openDelayMilliseconds = 100;

const QByteArray defaultGitignore = ".DS_Store\n.build/\nbuild/\nDerivedData/\nnode_modules/\n.env\n*.log\n"_ba;

// A failure as the sheet shows it (no user-info in any URL) and as it is logged.
struct SheetFailure
{
    QString shown;
    QString logged;
};

SheetFailure sheetFailure(const std::exception &error) { return {toastErrorText(error), logSafeDescription(error)}; }

// Waits, then opens; touches nothing of a model that may be gone by then.
QCoro::Task<> openAfterDelay(Scheduler *scheduler, CloneSheetModel::Opener open, QString path)
{
    QFuture<void> wait = scheduler->delay(openDelayMilliseconds);
    co_await wait;
    // Calling an empty std::function would throw, and nobody awaits this task to see the
    // exception.
    if (open)
        open(path);
}

} // namespace

CloneSheetModel::CloneSheetModel(GitServiceProtocol &service, Preferences &preferences, Scheduler &scheduler,
                                 Opener open, QString homeDirectory, QObject *parent)
    : QObject(parent), m_service(service), m_preferences(preferences), m_scheduler(scheduler),
      m_open(std::move(open)), m_home(std::move(homeDirectory))
{
}

CloneSheetModel::~CloneSheetModel()
{
    if (m_cloneCall && !m_cloneCall->hasEnded())
        m_cloneCall->cancel();
}

void CloneSheetModel::setUrlText(const QString &text)
{
    if (m_urlText == text)
        return;
    m_urlText = text;
    Q_EMIT urlTextChanged();
    // A name replaces whatever the destination held, typed or chosen.
    if (const std::optional<QString> name = cloneFolderName(text))
        setDestinationPath(m_home + u'/' + *name);
    // Needed even after a new destination: setDestinationPath returns early when the proposed path
    // equals the current one, and an address without a name never reaches it.
    updateCanClone();
}

void CloneSheetModel::setDestinationPath(const QString &path)
{
    if (m_destinationPath == path)
        return;
    m_destinationPath = path;
    Q_EMIT destinationPathChanged();
    updateCanClone();
}

bool CloneSheetModel::canClone() const
{
    // Only blanks are ruled out here; a path that expandHomePath rejects still passes, and
    // startClone answers it with a message.
    return !trimSpacesAndTabs(m_urlText).isEmpty() && !trimSpacesAndTabs(m_destinationPath).isEmpty() && !m_isCloning;
}

QString CloneSheetModel::suggestedFolderName() const { return cloneFolderName(m_urlText).value_or(QString()); }

QCoro::Task<> CloneSheetModel::startClone()
{
    const QString url = trimSpacesAndTabs(m_urlText);
    const QString destination = trimSpacesAndTabs(m_destinationPath);
    if (url.isEmpty() || destination.isEmpty())
        co_return;
    // git would take a relative path or "~" literally, somewhere the open that follows never looks.
    const std::optional<QString> folder = expandHomePath(destination, m_home);
    if (!folder) {
        setErrorMessage(localized(u"Enter a full path beginning with / or ~/."_s));
        co_return;
    }

    setErrorMessage(std::nullopt);
    setIsCloning(true);
    Log::repo().info("op=repo.clone.started");
    sendUsageSignal(u"repo.clone.started"_s);

    // Locals for use after the wait: self turns null if the model is destroyed, while the
    // scheduler and opener stay reachable without it.
    QPointer self(this);
    Scheduler *scheduler = &m_scheduler;
    const Opener open = m_open;
    std::optional<SheetFailure> failure;
    RepoEntry cloned;
    const auto call = std::make_shared<RunningCall>();
    // Kept in a member so that cancel() and the destructor can reach the clone while this
    // coroutine is suspended.
    m_cloneCall = call;
    try {
        QFuture<RepoEntry> cloning = m_service.cloneRepository(url, *folder);
        // Awaiting a void view of the same future only waits for the end; the outcome is examined
        // afterwards, while cloning still gives access to the entry.
        const QFuture<void> done(cloning);
        call->hold(done);
        co_await done;
        // The outcome is rethrown before results are counted, so a failed clone is reported with
        // its own error; an end with neither error nor result counts as cancelled.
        RunningCall::rethrowOutcome(done);
        if (cloning.resultCount() == 0)
            throw OperationCancelledError();
        cloned = cloning.result();
    } catch (const OperationCancelledError &) {
        // Stopped by Cancel, which has closed the sheet and logged it.
        if (self)
            setIsCloning(false);
        co_return;
    } catch (const std::exception &error) {
        // The exception dies with this handler, so its texts are copied out and handled after the
        // check on self.
        failure = sheetFailure(error);
    }
    if (!self)
        co_return;
    if (failure) {
        Log::repo().error("op=clone.failed reason=%{public}s", failure->logged);
        sendUsageSignal(u"clone"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"failed"_s}});
        setErrorMessage(failure->shown);
        setIsCloning(false);
        co_return;
    }
    if (!cloned.headHash) {
        // Nothing to open yet: the alert offers a first commit.
        m_emptyRepoPath = *folder;
        // The path is stored before the prompt appears, so whoever reacts to its signal can
        // already read emptyRepoPath().
        setIsCloning(false);
        setShowEmptyRepoPrompt(true);
        co_return;
    }
    Log::repo().info("op=repo.cloned");
    sendUsageSignal(u"repo.cloned"_s);
    // isCloning stays true on this path, so canClone() remains false while the sheet closes. A
    // receiver may delete the model here, which is why only locals are used below.
    Q_EMIT closeRequested();
    // Not awaited: the clone is over; the opening follows on its own.
    openAfterDelay(scheduler, open, *folder);
}

void CloneSheetModel::cancel()
{
    // Before the first clone there is no call, and cancelling just closes the sheet.
    if (m_cloneCall)
        m_cloneCall->cancel();
    Log::repo().info("op=clone.canceled");
    sendUsageSignal(u"clone.canceled"_s);
    Q_EMIT closeRequested();
}

QString CloneSheetModel::emptyRepoPromptText() const
{
    return localizedFormat(u"This repository is empty. Tovik will create a %@ file, commit with \"%@\", and push to "
                           u"the remote. You can change these in Settings → General."_s,
                           {rawValue(GeneralSettingsViewModel::currentEmptyRepoInitFile(m_preferences)),
                            initialCommitSubject(m_preferences)});
}

void CloneSheetModel::dismissEmptyRepoPrompt() { setShowEmptyRepoPrompt(false); }

QCoro::Task<> CloneSheetModel::initializeAndPush(QString path)
{
    setShowEmptyRepoPrompt(false);
    setIsCloning(true);
    setErrorMessage(std::nullopt);
    // Read once before the first wait, so a settings change midway cannot make the staged name
    // differ from the written one.
    const EmptyRepoInitFile file = GeneralSettingsViewModel::currentEmptyRepoInitFile(m_preferences);
    const QString message = initialCommitMessage(m_preferences);
    const QString name = rawValue(file);

    // An existing file of that name is replaced. A write that fails shows up as git's staging
    // error.
    QFile initial(path + u'/' + name);
    if (initial.open(QIODevice::WriteOnly | QIODevice::Truncate))
        initial.write(initialFileContent(file, path));
    // Closing flushes the buffered content to disk before git stages the file.
    initial.close();

    // The empty clone as Tovik knows it: no branch, no commit. push asks git for the branch.
    RepoEntry repo;
    repo.path = path;
    repo.gitDirPath = path + u"/.git"_s;

    QPointer self(this);
    Scheduler *scheduler = &m_scheduler;
    const Opener open = m_open;
    // Bound to a local because a later step may begin after the model is gone; the sequence then
    // still runs on to the push, but no open follows.
    GitServiceProtocol &service = m_service;
    std::optional<SheetFailure> failure;
    bool cancelled = false;
    try {
        const ServiceAnswer<ServiceDone> staged = co_await answerOf(service.stage(repo, name));
        staged.rethrow();
        std::optional<ServiceAnswer<CommitEntry>> committed;
        // Each step runs only if the one before returned a value. A commit that ends without one
        // leaves pushed empty, so cancelled becomes true and nothing is pushed.
        if (staged.value)
            committed = co_await answerOf(service.commit(repo, message));
        if (committed)
            committed->rethrow();
        std::optional<ServiceAnswer<ServiceDone>> pushed;
        if (committed && committed->value)
            pushed = co_await answerOf(service.push(repo, u"origin"_s));
        if (pushed)
            pushed->rethrow();
        cancelled = !pushed || !pushed->value;
    } catch (const std::exception &error) {
        failure = sheetFailure(error);
    }
    if (!self)
        co_return;
    if (!failure && cancelled) {
        setIsCloning(false); // a step cancelled without an answer: the service is going away
        co_return;
    }
    if (failure) {
        Log::repo().error("op=clone.initEmpty.failed reason=%{public}s", failure->logged);
        sendUsageSignal(u"clone.initEmpty"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"failed"_s}});
        setErrorMessage(failure->shown);
        setIsCloning(false);
        co_return;
    }
    Q_EMIT closeRequested();
    openAfterDelay(scheduler, open, path);
}

QByteArray CloneSheetModel::initialFileContent(EmptyRepoInitFile file, const QString &folder)
{
    switch (file) {
    case EmptyRepoInitFile::gitkeep:
        return {};
    case EmptyRepoInitFile::readme:
        return (u"# "_s + lastPathComponent(folder) + u'\n').toUtf8();
    case EmptyRepoInitFile::gitignore:
        return defaultGitignore;
    }
    return {};
}

QString CloneSheetModel::initialCommitSubject(const Preferences &preferences)
{
    // The default applies only when no value is returned; an empty string from the preferences
    // would be used as the subject.
    return preferences.string(u"emptyRepoInitMessage"_s).value_or(u"Initialization"_s);
}

QString CloneSheetModel::initialCommitMessage(const Preferences &preferences)
{
    const QString description = preferences.string(u"emptyRepoInitDesc"_s)
                                    .value_or(GeneralSettingsViewModel::defaultEmptyRepoInitDescription());
    const QString subject = initialCommitSubject(preferences);
    // Git ends the subject at the first blank line: "Initialization" with the description "First
    // files" becomes "Initialization", an empty line, then "First files".
    return description.isEmpty() ? subject : subject + u"\n\n"_s + description;
}

void CloneSheetModel::setIsCloning(bool value)
{
    if (m_isCloning == value)
        return;
    m_isCloning = value;
    Q_EMIT isCloningChanged();
    updateCanClone();
}

void CloneSheetModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void CloneSheetModel::setShowEmptyRepoPrompt(bool value)
{
    if (m_showEmptyRepoPrompt == value)
        return;
    m_showEmptyRepoPrompt = value;
    Q_EMIT showEmptyRepoPromptChanged();
}

void CloneSheetModel::updateCanClone()
{
    // canClone() is computed on demand, so the last announced value is kept to signal only real
    // flips: a second character typed into the address emits nothing. Call this after changing the
    // address, the destination or isCloning.
    if (canClone() == m_lastCanClone)
        return;
    m_lastCanClone = canClone();
    Q_EMIT canCloneChanged();
}
