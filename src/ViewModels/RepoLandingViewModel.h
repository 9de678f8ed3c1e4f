#pragma once

#include "Models/BranchEntry.h"
#include "Models/CommitEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

class GitServiceProtocol;
struct OperationFailure;

// A repository's landing page: its latest commits and its branches, with a loading flag and the
// error of the last load. Lives on the GUI thread.
class RepoLandingViewModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int commitLimit = 5;

    explicit RepoLandingViewModel(std::shared_ptr<GitServiceProtocol> service, QObject *parent = nullptr);

    const std::optional<RepoEntry> &repo() const { return m_repo; }
    // Newest first.
    const QList<CommitEntry> &recentCommits() const { return m_recentCommits; }
    const QList<BranchEntry> &branches() const { return m_branches; }
    // Cleared by every load; nothing fills it yet.
    const std::optional<QString> &readmeContent() const { return m_readmeContent; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Asks for the commits and the branches together and applies the commits first. A failure
    // sets errorMessage and keeps what had not been replaced yet (a failed branch listing keeps
    // the new commits); the load itself never fails.
    QCoro::Task<> load(RepoEntry repo);

Q_SIGNALS:
    void repoChanged();
    void recentCommitsChanged();
    void branchesChanged();
    void readmeContentChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);
    void clearReadme();
    void fail(const OperationFailure &failure);

    std::shared_ptr<GitServiceProtocol> m_service;
    std::optional<RepoEntry> m_repo;
    QList<CommitEntry> m_recentCommits;
    QList<BranchEntry> m_branches;
    std::optional<QString> m_readmeContent;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};
