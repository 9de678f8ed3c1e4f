#pragma once

#include <QtWidgets/QAbstractItemDelegate>

class CodeRowsView;

// Paints one entry of an untracked folder: a folder symbol for a name ending in "/", a document
// symbol otherwise, then the name in the monospaced font, shortened in its middle.
class DirectoryEntryDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    static constexpr int paddingX = 12;
    static constexpr int paddingY = 4;
    static constexpr int spacing = 8;
    static constexpr int symbolSize = 13;

    explicit DirectoryEntryDelegate(CodeRowsView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QString symbolFor(const QString &entry);
    QFont entryFont() const;

private:
    CodeRowsView *m_view;
};
