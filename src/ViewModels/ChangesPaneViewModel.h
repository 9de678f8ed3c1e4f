#pragma once

#include "Models/RepoEntry.h"
#include "ViewModels/ToastManager.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class GitServiceProtocol;

// The model of one tab's changes pane: the working tree's changes and the commit being written.
class ChangesPaneViewModel : public QObject
{
    Q_OBJECT

public:
    // Called with a text when a long operation of the pane starts, with none when it ends.
    using ActivityCallback = std::function<void(const std::optional<QString> &)>;

    // The service must outlive the model.
    ChangesPaneViewModel(GitServiceProtocol *git, const RepoEntry &repo, QObject *parent = nullptr);

    const RepoEntry &repo() const { return m_repo; }

    // Where the pane shows its toasts; none until the window's queue is given.
    ToastManager *toastManager() const { return m_toastManager; }
    void setToastManager(ToastManager *toastManager) { m_toastManager = toastManager; }

    const ActivityCallback &activityMessageCallback() const { return m_setActivityMessage; }
    void setActivityMessage(ActivityCallback callback) { m_setActivityMessage = std::move(callback); }

private:
    GitServiceProtocol *m_git;
    RepoEntry m_repo;
    QPointer<ToastManager> m_toastManager;
    ActivityCallback m_setActivityMessage;
};
