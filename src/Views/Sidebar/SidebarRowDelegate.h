#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

// The colours a sidebar row is drawn with, named by their design token.
enum class SidebarColor { fg, fg2, fg3, accent, accentBright, info };

// What decides a branch row's look.
struct BranchRowState
{
    bool isSelected = false;
    bool isNavigating = false;
    bool isCurrent = false;
    bool isMain = false;
    bool isMerged = false;
    bool isLocal = true;
    bool isHovered = false;
};

struct BranchRowStyle
{
    // Empty: the small spinner in place of a symbol.
    QString symbol;
    SidebarColor iconColor = SidebarColor::fg3;
    qreal iconOpacity = 1;
    bool semibold = false;
    SidebarColor nameColor = SidebarColor::fg2;
    qreal nameOpacity = 1;
    // Of the accent fill behind the row; 0 for none.
    qreal backgroundOpacity = 0;
    bool selectionBar = false;

    friend bool operator==(const BranchRowStyle &, const BranchRowStyle &) = default;
};

// One part of the tracking badge: a count and its arrow.
struct BadgePart
{
    QString count;
    QString symbol;
    friend bool operator==(const BadgePart &, const BadgePart &) = default;
};

// Paints every row of the sidebar outline (SidebarTreeModel): section headers, remote groups,
// folders, branches with their state icon and tracking badge, tags with the hover push button,
// stashes with the hover menu button, and the empty-stash row. The hover buttons are painted and
// hit-tested here; their clicks are reported through the signals.
class SidebarRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SidebarRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The inline rename field over a branch row's name. The delegate writes nothing back: the
    // owner reads the field on commitData and treats a closeEditor with RevertModelCache as a cancel.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // The text the next rename field opens with.
    void setRenameText(const QString &text) { m_renameText = text; }
    QLineEdit *renameEditor() const { return m_renameEditor; }

    static BranchRowStyle branchRowStyle(const BranchRowState &state);
    // Up first; a count of 0 has no part.
    static QList<BadgePart> badgeParts(qint64 ahead, qint64 behind);
    // The square of a tag's push button or a stash's menu button at the row's trailing end.
    static QRect trailingButtonRect(const QRect &row);

    // Tags whose push, started from their button, is still running: the button shows a spinner.
    void setPushing(const QString &tagName, bool pushing);
    bool isPushing(const QString &tagName) const { return m_pushing.contains(tagName); }
    bool isAnyPushing() const { return !m_pushing.isEmpty(); }
    // The spinners' phase, advanced by the view while something spins.
    void setSpinnerStep(int step) { m_spinnerStep = step; }
    // The time stash dates are worded against ("5 min. ago"); the current UTC time unless set.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

    static constexpr int rowHeight = 22;
    static constexpr int stashRowHeight = 34;
    static constexpr int sectionRowHeight = 26;
    static constexpr int searchRowHeight = 28;
    static constexpr int noMatchesRowHeight = 88;
    static constexpr int buttonSide = 18;

Q_SIGNALS:
    void pushTagClicked(const QModelIndex &index);
    void stashMenuClicked(const QModelIndex &index, const QPoint &globalPosition);

private:
    QSet<QString> m_pushing;
    int m_spinnerStep = 0;
    Clock m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    QString m_renameText;
    mutable QPointer<QLineEdit> m_renameEditor;
};
