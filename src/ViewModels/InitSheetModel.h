/*
 * Keeps the typed folder and branch, a busy flag and an error text, each with a change signal.
 * Whether creation is possible is worked out on demand from the folder and the flag, so only the
 * last announced answer is stored. The create() coroutine reports its progress through these same
 * members.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class GitServiceProtocol;

// The initialise sheet without its widgets: a folder and an optional first branch; Create makes
// the repository (and any missing folders) and opens it.
class InitSheetModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString directoryPath READ directoryPath WRITE setDirectoryPath NOTIFY directoryPathChanged)
    Q_PROPERTY(QString initialBranch READ initialBranch WRITE setInitialBranch NOTIFY initialBranchChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)

public:
    using Opener = std::function<void(const QString &path)>;

    // The service must outlive the model.
    InitSheetModel(GitServiceProtocol &service, Opener open, QString homeDirectory, QObject *parent = nullptr);

    QString directoryPath() const { return m_directoryPath; }
    void setDirectoryPath(const QString &path);
    QString initialBranch() const { return m_initialBranch; }
    void setInitialBranch(const QString &branch);
    bool isCreating() const { return m_isCreating; }
    // Has no value when there is nothing to show; create() clears it once the folder is accepted.
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool canCreate() const;

    QCoro::Task<> create();

Q_SIGNALS:
    void directoryPathChanged();
    void initialBranchChanged();
    void isCreatingChanged();
    void canCreateChanged();
    void errorMessageChanged();
    // Emitted only after the repository was made, just before the opener is called.
    void closeRequested();

private:
    void setIsCreating(bool value);
    void setErrorMessage(const std::optional<QString> &message);
    void updateCanCreate();

    GitServiceProtocol &m_service;
    Opener m_open;
    QString m_home;
    QString m_directoryPath;
    QString m_initialBranch;
    bool m_isCreating = false;
    std::optional<QString> m_errorMessage;
    // Starts false to agree with the empty folder text of a new model.
    bool m_lastCanCreate = false;
};
