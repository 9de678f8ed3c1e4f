#pragma once

#include "Models/RepoEntry.h"
#include "Models/TagEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class GitServiceProtocol;

// A plain, searchable list of a repository's tags for a host that wants one outside the sidebar.
// Lives on the GUI thread; the service must outlive it.
class TagsViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<TagEntry> tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit TagsViewModel(GitServiceProtocol &service, QObject *parent = nullptr);

    QList<TagEntry> tags() const { return m_tags; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // The tags whose name contains the search text, ignoring case, in the service's order.
    QList<TagEntry> filteredTags() const;

    // Never fails towards the caller: a failure keeps the list and sets errorMessage.
    QCoro::Task<> load(RepoEntry repo);

Q_SIGNALS:
    void tagsChanged();
    void searchTextChanged();
    void isLoadingChanged();
    void errorMessageChanged();

private:
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);

    GitServiceProtocol &m_service;
    QList<TagEntry> m_tags;
    QString m_searchText;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
};
