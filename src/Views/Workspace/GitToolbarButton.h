#pragma once

#include <QCoro/QCoroTask>
#include <QtWidgets/QAbstractButton>

#include <functional>

class BadgeCount;

// An icon over a label in a 46 × 38 frame, for the repository commands of the toolbar. It keeps
// room above and to the right of the frame for its badge, which sticks out over the corner.
class GitToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>()>;

    static constexpr int frameWidth = 46;
    static constexpr int frameHeight = 38;

    GitToolbarButton(const QString &icon, const QString &label, int badge, bool isPrimary, Action action,
                     QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString label() const { return text(); }
    int badge() const;
    void setBadge(int badge);
    bool isPrimary() const { return m_isPrimary; }
    void setAction(Action action) { m_action = std::move(action); }
    bool isHovered() const { return m_hovered; }
    // Where the button is drawn and clickable, in its own coordinates.
    QRect frameRect() const;
    BadgeCount *badgeCount() const { return m_badge; }

    // Runs the action as a task of its own: the caller does not wait, and the action's state lives
    // with the task, so it finishes even when the button is gone. Failures are the action's to show.
    static void start(const Action &action);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    QString m_icon;
    bool m_isPrimary;
    Action m_action;
    bool m_hovered = false;
    BadgeCount *m_badge;
};
