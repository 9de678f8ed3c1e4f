#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class RepoGraphPaneViewModel;
class TButton;
class TSymbol;

// Stands in for the graph while the tab's repository cannot be read (its folder moved or
// deleted, its git directory damaged): where the repository was, what git said, and that the tab
// comes back by itself once it can be read. Visible exactly while the graph has a load failure.
class RepositoryUnreadableNotice : public QWidget
{
    Q_OBJECT

public:
    explicit RepositoryUnreadableNotice(RepoGraphPaneViewModel *graph, QWidget *parent = nullptr);

    // Shows or hides the notice by the graph's failure; the owner calls it once the notice has
    // its place.
    void followGraph();

    QString title() const;
    QString path() const;
    QString reason() const;
    TButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    // Shown or hidden by the graph's failure.
    void shownChanged(bool shown);

private:
    void applyColors();

    QPointer<RepoGraphPaneViewModel> m_graph;
    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_path;
    QLabel *m_reason;
    QLabel *m_note;
    TButton *m_retry;
};
