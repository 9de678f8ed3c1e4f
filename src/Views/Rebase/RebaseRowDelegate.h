#pragma once

#include <QtWidgets/QAbstractItemDelegate>

class RebaseEntriesModel;

// Paints a commit row of the rebase sheet: the action as a menu label in its colour, the short
// hash, the subject and, for a reword, the edit button; a drop is dimmed and struck through.
// An exec row is covered by its editor (ExecStepEditor), which the delegate creates. Colours are
// the tokens of the list's window.
class RebaseRowDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 32;
    static constexpr int paddingX = 12;
    static constexpr int spacing = 8;
    static constexpr int actionWidth = 90;
    static constexpr int hashWidth = 60;
    static constexpr int editButtonSize = 20;

    explicit RebaseRowDelegate(RebaseEntriesModel *model, QObject *parent = nullptr);

    // Where the action menu's label and the edit button sit in a row.
    static QRect actionRect(const QRect &row);
    static QRect editButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    // A click on the row's action label; the point is where the menu opens, in global coordinates.
    void actionMenuRequested(int row, QPoint globalPosition);
    void editMessageRequested(int row);

private:
    RebaseEntriesModel *m_model;
};
