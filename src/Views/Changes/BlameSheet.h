#pragma once

#include "Models/BlameEntry.h"

#include <QtWidgets/QDialog>

#include <functional>

class BlameRowModel;
class CodeRowsView;
class QLabel;
class QStackedWidget;

// Who last changed each line of one file: a window-modal sheet over the entries it is given. Done
// and Escape close it; onDismiss runs once however it closes.
class BlameSheet : public QDialog
{
    Q_OBJECT

public:
    BlameSheet(const QString &fileName, const QList<BlameEntry> &entries, std::function<void()> onDismiss,
               QWidget *parent = nullptr);

    // A newer load replaces the file and its entries in place.
    void setContent(const QString &fileName, const QList<BlameEntry> &entries);

    QLabel *title() const { return m_title; }
    BlameRowModel *rows() const { return m_rows; }
    CodeRowsView *rowsView() const { return m_view; }
    bool isShowingEmptyState() const;

private:
    QLabel *m_title;
    QStackedWidget *m_pages;
    QLabel *m_empty;
    CodeRowsView *m_view;
    BlameRowModel *m_rows;
    std::function<void()> m_onDismiss;
};
