#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QToolButton;
class TSpinner;
class TSymbol;

// The leading item of the working toolbar: the running operation's message beside a spinner,
// with a button that stops it when it can be stopped; without one, how far the current branch is
// ahead of and behind its upstream; else nothing. It only shows what it is given.
class ToolbarStatusView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumItemWidth = 60;
    static constexpr double pointSize = 11;
    static constexpr int itemSpacing = 6;
    static constexpr int groupSpacing = 2;
    static constexpr int fadeMilliseconds = 200;

    // `reduceMotion`, when given and true, turns the fade of a new message off.
    explicit ToolbarStatusView(std::function<bool()> reduceMotion = {}, QWidget *parent = nullptr);

    const std::optional<QString> &activityMessage() const { return m_activityMessage; }
    // Any message, even an empty one, hides the counts.
    void setActivityMessage(const std::optional<QString> &message);
    // Whether the running operation offers its cancel button.
    bool isCancellable() const { return m_cancellable; }
    void setCancellable(bool cancellable);
    // An earlier operation still running that the user may stop, while another's message shows.
    struct OtherCancel
    {
        QUuid id;
        QString message;
        bool operator==(const OtherCancel &) const = default;
    };
    // Newest first. With any, the cancel button shows beside every message and offers a menu of
    // what it can stop, each by its message.
    const QList<OtherCancel> &otherCancels() const { return m_otherCancels; }
    void setOtherCancels(const QList<OtherCancel> &cancels);
    // The menu the cancel button offers now; empty while it stops the shown operation at once.
    QList<QAction *> cancelChoices() const;
    int ahead() const { return m_ahead; }
    int behind() const { return m_behind; }
    void setCounts(int ahead, int behind);

    QWidget *messageRow() const { return m_messageRow; }
    TSpinner *spinner() const { return m_spinner; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QToolButton *cancelButton() const { return m_cancelButton; }
    QWidget *countsRow() const { return m_countsRow; }
    QWidget *aheadGroup() const { return m_aheadGroup; }
    QLabel *aheadLabel() const { return m_aheadLabel; }
    QWidget *behindGroup() const { return m_behindGroup; }
    QLabel *behindLabel() const { return m_behindLabel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The shown operation is to stop.
    void cancelRequested();
    // The earlier operation of the id is to stop.
    void otherCancelRequested(const QUuid &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateContent();
    void updateCancelMenu();
    void elideMessage();
    void fadeIn();
    void applyTheme();

    std::function<bool()> m_reduceMotion;
    std::optional<QString> m_activityMessage;
    bool m_cancellable = false;
    QList<OtherCancel> m_otherCancels;
    int m_ahead = 0;
    int m_behind = 0;

    QWidget *m_messageRow;
    TSpinner *m_spinner;
    QLabel *m_messageLabel;
    QToolButton *m_cancelButton;
    QMenu *m_cancelMenu;
    QWidget *m_countsRow;
    QWidget *m_aheadGroup;
    QLabel *m_aheadLabel;
    TSymbol *m_aheadArrow;
    QWidget *m_behindGroup;
    QLabel *m_behindLabel;
    TSymbol *m_behindArrow;
    QPointer<QPropertyAnimation> m_fade;
};
