#pragma once

#include "ViewModels/WelcomePreviewModel.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class AppViewModel;
class BranchChip;
class FlowLayout;
class MarkdownTextView;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TSpinner;
class TSymbol;

// A recent repository before it is opened: its name, path and current branch, its README, its
// branches and its latest commits, with Open. Its model reads the repository and changes
// nothing; no failure of its reading is reported, a section just shows that it found nothing.
class WelcomePreviewView : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr qsizetype readmeLineLimit = WelcomePreviewModel::readmeLineLimit;
    static constexpr int commitLimit = WelcomePreviewModel::commitLimit;
    static constexpr qsizetype chipLimit = 8;

    using Clock = std::function<QDateTime()>;

    WelcomePreviewView(AppViewModel &app, const QString &repoPath, QWidget *parent = nullptr);
    ~WelcomePreviewView() override;

    WelcomePreviewModel &model() const { return *m_model; }
    const QString &repoPath() const { return m_model->repoPath(); }
    // Loads the other repository (when shown); the README stays until the new one has been read.
    void setRepoPath(const QString &path);

    // What the last load found so far; a list is none while it loads.
    const std::optional<RepoEntry> &repoEntry() const { return m_model->repoEntry(); }
    const std::optional<QList<CommitEntry>> &recentCommits() const { return m_model->recentCommits(); }
    const std::optional<QList<BranchEntry>> &branches() const { return m_model->branches(); }
    const std::optional<QString> &readmeContent() const { return m_model->readmeContent(); }
    bool readmeTruncated() const { return m_model->readmeTruncated(); }

    // The moment the commit dates are told against; the system clock unless replaced.
    void setClock(Clock clock);
    // Words every commit date anew against the clock; while shown, a timer calls it whenever one
    // of them would read differently.
    void refreshDates();
    const QTimer &dateTimer() const { return m_dateTimer; }

    QLabel *nameLabel() const { return m_name; }
    QLabel *pathLabel() const { return m_path; }
    // Hidden without a current branch.
    QWidget *branchLabel() const { return m_branchRow; }
    QLabel *branchNameLabel() const { return m_branchName; }
    QPushButton *openButton() const { return m_open; }
    MarkdownTextView *readmeView() const { return m_readme; }
    QLabel *readmeNote() const { return m_readmeNote; }
    QLabel *noReadmeLabel() const { return m_noReadme; }
    TSpinner *branchesSpinner() const { return m_branchesSpinner; }
    QLabel *noBranchesLabel() const { return m_noBranches; }
    QList<BranchChip *> chips() const;
    // Null unless there are more branches than chips.
    QLabel *moreBranchesLabel() const { return m_more; }
    TSpinner *commitsSpinner() const { return m_commitsSpinner; }
    QLabel *noCommitsLabel() const { return m_noCommits; }
    // One per commit shown, each "preview.commit" with children "preview.commit.hash",
    // ".subject", ".author" and ".date".
    QList<QWidget *> commitRows() const;

Q_SIGNALS:
    // The load of the current path has applied everything it found.
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showHeader();
    void showReadme();
    void showBranches();
    void showCommits();
    void scheduleDateRefresh();
    void applyColors();
    // The theme's window and text colours as the pane's palette, which every part draws from.
    void applyTheme();

    WelcomePreviewModel *m_model;
    Clock m_clock;
    QTimer m_dateTimer;

    QWidget *m_content;
    TSymbol *m_folder;
    QLabel *m_name;
    QLabel *m_path;
    QWidget *m_branchRow;
    TSymbol *m_branchSymbol;
    QLabel *m_branchName;
    QPushButton *m_open;
    QList<QWidget *> m_dividers;
    QList<QLabel *> m_headings;
    TSymbol *m_readmeSymbol;
    MarkdownTextView *m_readme;
    QLabel *m_readmeNote;
    QLabel *m_noReadme;
    TSpinner *m_branchesSpinner;
    QLabel *m_noBranches;
    QWidget *m_chipBox;
    FlowLayout *m_chipLayout;
    QLabel *m_more = nullptr;
    TSpinner *m_commitsSpinner;
    QLabel *m_noCommits;
    QWidget *m_commitBox;
    QVBoxLayout *m_commitLayout;
    bool m_built = false;
};
