#pragma once

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QScrollArea;
class RepoGraphPaneViewModel;

// The selected commit's parents, each a link that selects it in the graph, and its authors with
// e-mail, date and a round badge of their initials.
class RepoHistoryAuthorsSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumScrolledHeight = 180;
    // Between the parents row's texts and buttons.
    static constexpr int parentsSpacing = 4;
    // Around a parent button's hash; all of it takes the click.
    static constexpr QMargins parentPadding{4, 2, 4, 2};

    // The graph model must outlive the section.
    explicit RepoHistoryAuthorsSection(RepoGraphPaneViewModel *graph, QWidget *parent = nullptr);

    // The first characters of the first two words, case kept: "ada lovelace byron" gives "al".
    static QString initials(const QString &name);

private:
    void rebuild();
    QWidget *parentsRow(const QStringList &parents, QWidget *parent);

    QPointer<RepoGraphPaneViewModel> m_graph;
    QWidget *m_body = nullptr;
};
