#pragma once

#include "Models/CommitEntry.h"

#include <QtWidgets/QDialog>

#include <functional>

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;

// The last commits of one file: a window-modal sheet over the entries it is given. Done and Escape
// close it; onDismiss runs once however it closes.
class HistorySheet : public QDialog
{
    Q_OBJECT

public:
    enum Role { HashRole = Qt::UserRole + 1, AuthorRole, DateRole };

    HistorySheet(const QString &fileName, const QList<CommitEntry> &entries, std::function<void()> onDismiss,
                 QWidget *parent = nullptr);

    // A newer load replaces the file and its entries in place.
    void setContent(const QString &fileName, const QList<CommitEntry> &entries);

    // The first 7 characters of a hash, never the abbreviation git chose.
    static QString shortHash(const CommitEntry &entry);

    QLabel *title() const { return m_title; }
    QLabel *count() const { return m_count; }
    QListView *list() const { return m_list; }
    bool isShowingEmptyState() const;

private:
    QLabel *m_title;
    QLabel *m_count;
    QStackedWidget *m_pages;
    QLabel *m_empty;
    QListView *m_list;
    QStandardItemModel *m_rows;
    std::function<void()> m_onDismiss;
};
