#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class BranchDiffStatView;
class GitProgramInfo;
class Preferences;
class QLabel;
class WorkspaceViewModel;

// The thin bar under a workspace: the current branch's added and deleted lines against the
// default branch, the git program in use with its version, and Tovik's own version.
class WorkspaceFooterView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;
    static constexpr int horizontalPadding = 8;
    static constexpr int itemSpacing = 12;

    // The model must outlive the footer, which paints in the theme of its window. The git line
    // is asked for on every showing, of an executor made then from the preferences, so a changed
    // git setting shows the next time the footer is shown.
    WorkspaceFooterView(WorkspaceViewModel *model, Preferences &preferences, QWidget *parent = nullptr);

    // "git 2.45.1 — /usr/bin/git": the version output trimmed and without any "git version ",
    // "unknown" when the query failed (none).
    static QString gitInfoLine(const std::optional<QString> &versionOutput, const QString &gitPath);
    // "Tovik v0.1.0"; "?" stands for a missing version.
    static QString versionText(const QString &applicationVersion);

    // Empty until the first answer of the git query.
    const QString &gitInfo() const { return m_gitInfo; }

    BranchDiffStatView *badge() const { return m_badge; }
    QLabel *gitInfoLabel() const { return m_gitInfoLabel; }
    QLabel *versionLabel() const { return m_versionLabel; }

Q_SIGNALS:
    void gitInfoChanged(const QString &gitInfo);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showGitInfo();
    void applyTheme();

    QPointer<WorkspaceViewModel> m_model;
    GitProgramInfo *m_git;
    QString m_gitInfo;
    BranchDiffStatView *m_badge;
    QLabel *m_gitInfoLabel;
    QLabel *m_versionLabel;
};
