#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class RepoGraphPaneViewModel;
class TSymbol;

// The one-line bar in which the commit search is typed, scoped and stepped through, above the
// graph table while the search is shown. It binds to the graph pane model's query and scope,
// shows "n of m" while there are matches, and closes the search. Showing it focuses the field.
// Fonts and colours come from the theme of its window.
class GraphSearchBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 30;

    explicit GraphSearchBar(RepoGraphPaneViewModel *graph, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();
    void updateMatches();
    void close();

    QPointer<RepoGraphPaneViewModel> m_graph;
    TSymbol *m_icon;
    QLineEdit *m_field;
    QComboBox *m_scope;
    QLabel *m_counter;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QWidget *m_divider;
};
