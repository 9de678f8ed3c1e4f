#pragma once

#include <QtWidgets/QStyledItemDelegate>

// Paints the rows of a commit's changed files: a file's status letter in its colour, its name and,
// in the flat list, its folder (over the earlier name of a rename or copy), or a folder's symbol
// and name, in the fonts and colours of the list's window. Every row has one height, so a list of
// tens of thousands of files lays out at once.
class HistoryFileRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HistoryFileRowDelegate(QObject *parent = nullptr);

    // Rows tall enough for a second line: set while any shown file carries its earlier name.
    void setTwoLineRows(bool twoLines) { m_twoLineRows = twoLines; }
    bool twoLineRows() const { return m_twoLineRows; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The folder a flat-list row names after the file: the path up to its last "/", "" at the top.
    static QString folderOf(const QString &path);

private:
    static void paintNameAndFolder(QPainter &painter, const QRect &rect, const QString &name, const QString &folder,
                                   const QPalette &palette, const QFont &body);

    bool m_twoLineRows = false;
};
