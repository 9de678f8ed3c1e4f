#pragma once

#include "Models/CommitEntry.h"
#include "Models/RepoEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <memory>
#include <optional>

class CommitPickerModel;
class GitServiceProtocol;

// The commits the create-tag sheet offers to tag: "Current HEAD" and the latest commits of the
// repository. It starts on the commit it was opened for, else on "Current HEAD". A failed or
// cancelled load leaves only that, silently: tagging HEAD stays possible. GUI thread.
class CreateTagSheetModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int commitLimit = 50;

    CreateTagSheetModel(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                        std::optional<CommitEntry> commit = std::nullopt, QObject *parent = nullptr);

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
