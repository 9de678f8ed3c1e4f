#pragma once

#include "Models/EmptyRepoInitFile.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class GitServiceProtocol;
class RunningCall;
class Preferences;
class Scheduler;

// The clone sheet without its widgets: the address and destination fields, the clone, and for a
// repository that arrives empty the offer to give it a first commit and push it. A repository
// that arrives with commits is opened through the opener after the sheet has closed.
class CloneSheetModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY urlTextChanged)
    Q_PROPERTY(QString destinationPath READ destinationPath WRITE setDestinationPath NOTIFY destinationPathChanged)
    Q_PROPERTY(bool isCloning READ isCloning NOTIFY isCloningChanged)
    Q_PROPERTY(bool canClone READ canClone NOTIFY canCloneChanged)
    Q_PROPERTY(bool showEmptyRepoPrompt READ showEmptyRepoPrompt NOTIFY showEmptyRepoPromptChanged)

public:
    // Opens a repository by path in a tab of the main window.
    using Opener = std::function<void(const QString &path)>;

    // The service, preferences and scheduler must outlive the model; the opener may be called
    // after the model has gone (the sheet closes before the repository opens).
    CloneSheetModel(GitServiceProtocol &service, Preferences &preferences, Scheduler &scheduler, Opener open,
                    QString homeDirectory, QObject *parent = nullptr);
    // A clone still running ends as Cancel ends it: nothing would show it or open what it made.
    ~CloneSheetModel() override;

    QString urlText() const { return m_urlText; }
    // Proposes <home>/<name> as the destination whenever the address has a name.
    void setUrlText(const QString &text);
    QString destinationPath() const { return m_destinationPath; }
    void setDestinationPath(const QString &path);
    bool isCloning() const { return m_isCloning; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool showEmptyRepoPrompt() const { return m_showEmptyRepoPrompt; }
    std::optional<QString> emptyRepoPath() const { return m_emptyRepoPath; }

    bool canClone() const;
    // Also while cloning: Cancel then stops the clone, which removes what it made.
    bool canCancel() const { return true; }
    // The name the save dialog starts with: the address's folder name, or nothing.
    QString suggestedFolderName() const;

    QCoro::Task<> startClone();
    void cancel();

    // The empty-repository alert.
    QString emptyRepoPromptText() const;
    void dismissEmptyRepoPrompt();
    QCoro::Task<> initializeAndPush(QString path);

    // What a new repository gets as its first file and commit, from the General settings.
    static QByteArray initialFileContent(EmptyRepoInitFile file, const QString &folder);
    static QString initialCommitSubject(const Preferences &preferences);
    static QString initialCommitMessage(const Preferences &preferences);

Q_SIGNALS:
    void urlTextChanged();
    void destinationPathChanged();
    void isCloningChanged();
    void canCloneChanged();
    void errorMessageChanged();
    void showEmptyRepoPromptChanged();
    // The sheet should close; nothing the model does afterwards needs it.
    void closeRequested();

private:
    void setIsCloning(bool value);
    void setErrorMessage(const std::optional<QString> &message);
    void setShowEmptyRepoPrompt(bool value);
    void updateCanClone();

    GitServiceProtocol &m_service;
    Preferences &m_preferences;
    Scheduler &m_scheduler;
    Opener m_open;
    QString m_home;

    QString m_urlText;
    QString m_destinationPath;
    bool m_isCloning = false;
    std::optional<QString> m_errorMessage;
    bool m_showEmptyRepoPrompt = false;
    std::optional<QString> m_emptyRepoPath;
    bool m_lastCanClone = false;
    std::shared_ptr<RunningCall> m_cloneCall;
};
