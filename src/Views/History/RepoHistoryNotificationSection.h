#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class ContentViewModel;
class QLabel;
class QPushButton;
class TSymbol;
class WorkspaceViewModel;

// The banner over the history pane while the working tree has changes: how many files changed,
// and a button that switches the tab to the changes pane. Takes no space without changes.
class RepoHistoryNotificationSection : public QWidget
{
    Q_OBJECT

public:
    // Both models must outlive the banner.
    RepoHistoryNotificationSection(ContentViewModel *content, WorkspaceViewModel *workspace,
                                   QWidget *parent = nullptr);

    // The banner's text for a number of changed files; none for no change.
    static std::optional<QString> bannerText(qsizetype changedFiles);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColors();

    QPointer<ContentViewModel> m_content;
    QPointer<WorkspaceViewModel> m_workspace;
    TSymbol *m_symbol;
    QLabel *m_text;
    QPushButton *m_goToChanges;
};
