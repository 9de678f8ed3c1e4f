/*
 * Checks the typed folder, has the service initialise a repository there and hands the folder to
 * the opener. The setters and the busy flag share state with create(), which runs as a coroutine
 * and blocks a second run through m_isCreating while it waits. Afterwards a cancel resets the flag
 * silently, a failure leaves an error text, and a success emits closeRequested and then calls the
 * opener.
 */
#include "ViewModels/InitSheetModel.h"

#include "Models/ExpandHomePath.h"
#include "Models/RepoEntry.h"
#include "Models/TextTrimming.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

InitSheetModel::InitSheetModel(GitServiceProtocol &service, Opener open, QString homeDirectory, QObject *parent)
    : QObject(parent), m_service(service), m_open(std::move(open)), m_home(std::move(homeDirectory))
{
}

void InitSheetModel::setDirectoryPath(const QString &path)
{
    if (m_directoryPath == path)
        return;
    m_directoryPath = path;
    Q_EMIT directoryPathChanged();
    updateCanCreate();
}

void InitSheetModel::setInitialBranch(const QString &branch)
{
    if (m_initialBranch == branch)
        return;
    m_initialBranch = branch;
    Q_EMIT initialBranchChanged();
}

// Only blankness is tested here; a relative path passes and is refused with a message in create().
bool InitSheetModel::canCreate() const { return !trimSpacesAndTabs(m_directoryPath).isEmpty() && !m_isCreating; }

QCoro::Task<> InitSheetModel::create()
{
    const QString directory = trimSpacesAndTabs(m_directoryPath);
    if (directory.isEmpty() || m_isCreating)
        co_return;
    // git would take a relative path or "~" literally, somewhere the open that follows never looks.
    const std::optional<QString> folder = expandHomePath(directory, m_home);
    if (!folder) {
        setErrorMessage(localized(u"Enter a full path beginning with / or ~/."_s));
        co_return;
    }
    const QString branchText = trimSpacesAndTabs(m_initialBranch);
    const std::optional<QString> branch = branchText.isEmpty() ? std::nullopt : std::optional(branchText);

    setErrorMessage(std::nullopt);
    setIsCreating(true);
    sendUsageSignal(u"repo.init.started"_s);

    // The model may be destroyed during the wait, so what follows relies on this guard and on
    // copies held by the coroutine. The opener is copied too, because a receiver of closeRequested
    // may delete the model before the opener is called.
    QPointer self(this);
    const Opener open = m_open;
    std::optional<std::pair<QString, QString>> failure;
    bool cancelled = false;
    // The outcome is only recorded in here, and acted on once it is known that the model still
    // exists.
    try {
        const ServiceAnswer<RepoEntry> creating = co_await answerOf(m_service.initRepository(*folder, branch));
        creating.rethrow();
        cancelled = !creating.value;
    } catch (const std::exception &error) {
        failure = std::pair(toastErrorText(error), logSafeDescription(error));
    }
    if (!self)
        co_return;
    if (cancelled) {
        setIsCreating(false); // cancelled without an answer: the service is going away
        co_return;
    }
    if (failure) {
        Log::repo().error("op=repo.init.failed reason=%{public}s", failure->second);
        sendUsageSignal(u"repo.init"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"failed"_s}});
        setErrorMessage(failure->first);
        setIsCreating(false);
        co_return;
    }
    Log::repo().info("op=repo.initialized");
    sendUsageSignal(u"repo.initialized"_s);
    // m_isCreating stays set on success, so canCreate() remains false while the sheet closes.
    Q_EMIT closeRequested();
    if (open)
        open(*folder);
}

void InitSheetModel::setIsCreating(bool value)
{
    if (m_isCreating == value)
        return;
    m_isCreating = value;
    Q_EMIT isCreatingChanged();
    updateCanCreate();
}

void InitSheetModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void InitSheetModel::updateCanCreate()
{
    // Typing on from "/a" to "/ab" leaves the answer true, so nothing is emitted.
    if (canCreate() == m_lastCanCreate)
        return;
    m_lastCanCreate = canCreate();
    Q_EMIT canCreateChanged();
}
