#pragma once

#include "Models/BranchEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class GitServiceProtocol;

// A plain, searchable list of a repository's branches for a host that wants one outside the
// sidebar, with checkout and delete. Nothing here asks for confirmation or shows a toast: a host
// that wants either wraps the call. Lives on the GUI thread; the service must outlive it.
class BranchesViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<BranchEntry> branches READ branches NOTIFY branchesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit BranchesViewModel(GitServiceProtocol &service, QObject *parent = nullptr);

    QList<BranchEntry> branches() const { return m_branches; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // The branches whose name, or whose upstream's name, contains the search text, ignoring
    // case, in the service's order. The text is not trimmed.
    QList<BranchEntry> filteredBranches() const;

    // None of these fails towards the caller: a failure sets errorMessage and logs one line.
    QCoro::Task<> load(RepoEntry repo);
    QCoro::Task<> checkout(BranchEntry branch, RepoEntry repo);
    // Without force: git refuses a branch that is not merged.
    QCoro::Task<> deleteBranch(BranchEntry branch, RepoEntry repo);

Q_SIGNALS:
    void branchesChanged();
    void searchTextChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    QCoro::Task<> changeThenReload(std::function<QFuture<void>()> change, RepoEntry repo, const char *failureLine);
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);

    GitServiceProtocol &m_service;
    QList<BranchEntry> m_branches;
    QString m_searchText;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};
