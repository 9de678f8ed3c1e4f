#pragma once

#include "Models/BranchEntry.h"
#include "Models/CommitEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class AppViewModel;

// What the welcome screen's preview shows of a recent repository before it is opened: its entry
// (for the current branch), its README, its branches and its latest commits. It reads the
// repository and changes nothing. A part that cannot be read comes back empty with the reason,
// so that a failure never looks like an empty repository. GUI thread.
class WelcomePreviewModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype readmeLineLimit = 1500;
    static constexpr int commitLimit = 10;

    WelcomePreviewModel(AppViewModel &app, QString repoPath, QObject *parent = nullptr);

    const QString &repoPath() const { return m_repoPath; }
    // Takes the path for the next load; loads nothing itself.
    void setRepoPath(const QString &path);

    // What the last load found so far; a list is none while it loads. The README stays until the
    // next one has been read.
    const std::optional<RepoEntry> &repoEntry() const { return m_repoEntry; }
    const std::optional<QList<CommitEntry>> &recentCommits() const { return m_recentCommits; }
    const std::optional<QList<BranchEntry>> &branches() const { return m_branches; }
    const std::optional<QString> &readmeContent() const { return m_readmeContent; }
    bool readmeTruncated() const { return m_readmeTruncated; }
    // Why the last load could not list the commits or the branches (the user's text); none when
    // the list was read, or while it loads.
    const std::optional<QString> &commitsFailure() const { return m_commitsFailure; }
    const std::optional<QString> &branchesFailure() const { return m_branchesFailure; }

    // Reads the repository at the path anew. The answers of an earlier load are dropped, whatever
    // order they come in.
    void load();
    // Opens the repository in the application.
    void open();

Q_SIGNALS:
    void repoEntryChanged();
    void readmeChanged();
    void branchesChanged();
    void recentCommitsChanged();
    // The load of the current path has applied everything it found.
    void loaded();

private:
    QCoro::Task<> run(quint64 generation);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    QPointer<AppViewModel> m_app;
    QString m_repoPath;
    std::optional<RepoEntry> m_repoEntry;
    std::optional<QList<CommitEntry>> m_recentCommits;
    std::optional<QList<BranchEntry>> m_branches;
    std::optional<QString> m_readmeContent;
    bool m_readmeTruncated = false;
    std::optional<QString> m_commitsFailure;
    std::optional<QString> m_branchesFailure;
    quint64 m_generation = 0;
};
