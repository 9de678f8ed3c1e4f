/*
 * Fills a commit picker from the repository's history, with a loading flag raised around the wait
 * for git.
 */
#include "ViewModels/CreateTagSheetModel.h"

#include "Services/GitServiceProtocol.h"
#include "ViewModels/CommitPickerModel.h"
#include "ViewModels/ServiceAnswer.h"

#include <QtCore/QPointer>

CreateTagSheetModel::CreateTagSheetModel(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                         std::optional<CommitEntry> commit, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_repo(std::move(repo)), m_picker(new CommitPickerModel(this))
{
    if (commit)
        m_picker->selectCommit(*commit);
}

QCoro::Task<> CreateTagSheetModel::loadCommits()
{
    // The model may be destroyed while git runs; the resumed coroutine must then touch no member.
    const QPointer<CreateTagSheetModel> self(this);
    setLoadingCommits(true);
    const ServiceAnswer<QList<CommitEntry>> history =
        co_await answerOf(m_service->commitHistory(m_repo, commitLimit));
    if (!self)
        co_return;
    // A read without a value becomes an empty list, so the picker is still set and the loading
    // flag still cleared.
    m_picker->setCommits(history.value.value_or(QList<CommitEntry>()));
    setLoadingCommits(false);
}

void CreateTagSheetModel::setLoadingCommits(bool loading)
{
    if (loading == m_isLoadingCommits)
        return;
    m_isLoadingCommits = loading;
    Q_EMIT isLoadingCommitsChanged();
}
