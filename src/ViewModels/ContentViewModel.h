#pragma once

#include "Models/FileChange.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

class GitServiceProtocol;

// The working tree's changed files as the history pane shows them. Loads and refreshes share one
// generation: only the status run started last is applied. Lives on the GUI thread.
class ContentViewModel : public QObject
{
    Q_OBJECT

public:
    // With initial files the model shows them at once, before any status run (previews).
    explicit ContentViewModel(std::shared_ptr<GitServiceProtocol> service,
                              QList<FileChange> initialFileChanges = {},
                              QObject *parent = nullptr);

    const QList<FileChange> &fileChanges() const { return m_fileChanges; }
    quint64 refreshGeneration() const { return m_refreshGeneration; }

    // Runs a status; ends once its result has been applied or dropped. Never throws.
    QCoro::Task<> refreshStatus(RepoEntry repo);
    // Starts a status run and returns at once; its result is logged.
    void loadData(const RepoEntry &repo);

Q_SIGNALS:
    void fileChangesChanged();

private:
    enum class Run { load, refresh };
    QCoro::Task<> runStatus(RepoEntry repo, quint64 generation, Run run);
    void setFileChanges(QList<FileChange> files);

    std::shared_ptr<GitServiceProtocol> m_service;
    QList<FileChange> m_fileChanges;
    quint64 m_refreshGeneration = 0;
};
