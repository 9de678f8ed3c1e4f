#pragma once

#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <memory>

class CommitPickerModel;
class GitServiceProtocol;

// The commits the create-tag sheet offers to tag: "Current HEAD" and the latest commits of the
// repository. A failed or cancelled load leaves HEAD alone, silently: tagging HEAD stays
// possible. GUI thread.
class CreateTagSheetModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int commitLimit = 50;

    CreateTagSheetModel(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QObject *parent = nullptr);

    CommitPickerModel *commitPicker() const { return m_picker; }
    bool isLoadingCommits() const { return m_isLoadingCommits; }

    QCoro::Task<> loadCommits();

Q_SIGNALS:
    void isLoadingCommitsChanged();

private:
    void setLoadingCommits(bool loading);

    std::shared_ptr<GitServiceProtocol> m_service;
    RepoEntry m_repo;
    CommitPickerModel *m_picker;
    bool m_isLoadingCommits = false;
};
