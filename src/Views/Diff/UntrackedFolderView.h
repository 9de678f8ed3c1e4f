#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class CodeRowsView;
class QLabel;
class QStackedLayout;
class QStandardItemModel;
class TSymbol;

// What the diff pane shows for a folder git does not track yet: a header with the number of its
// entries, then one row per entry, or "(empty directory)".
class UntrackedFolderView : public QWidget
{
    Q_OBJECT

public:
    explicit UntrackedFolderView(QWidget *parent = nullptr);

    void setEntries(const QStringList &entries);
    QStringList entries() const;

    QLabel *titleLabel() const { return m_title; }
    QLabel *countLabel() const { return m_count; }
    CodeRowsView *entriesView() const { return m_rows; }
    QLabel *emptyLabel() const { return m_empty; }
    // The entries list or the empty label.
    QWidget *currentView() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColors();

    QWidget *m_header;
    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_count;
    QStackedLayout *m_stack;
    CodeRowsView *m_rows;
    QStandardItemModel *m_model;
    QLabel *m_empty;
};
