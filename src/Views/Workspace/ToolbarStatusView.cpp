#include "Views/Workspace/ToolbarStatusView.h"

#include "Models/ColorContrast.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QEvent>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The widest the message asks for; a longer one is elided at its end.
constexpr int maximumMessageWidth = 320;
constexpr int arrowSize = 10;
// A pointer target of at least 24 points, the symbol filling most of it.
constexpr int cancelSymbolSize = 16;
constexpr int cancelButtonSize = 24;

QFont statusFont()
{
    return ThemePainting::designFont(ToolbarStatusView::pointSize);
}

QHBoxLayout *row(QWidget *owner, int spacing)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

ToolbarStatusView::ToolbarStatusView(std::function<bool()> reduceMotion, QWidget *parent)
    : QWidget(parent), m_reduceMotion(std::move(reduceMotion))
{
    setObjectName(u"toolbar-status"_s);
    QHBoxLayout *content = row(this, 0);

    m_messageRow = new QWidget(this);
    m_messageRow->setObjectName(u"toolbar-status.activity"_s);
    QHBoxLayout *messageLayout = row(m_messageRow, itemSpacing);
    m_spinner = new TSpinner(m_messageRow);
    m_spinner->setObjectName(u"toolbar-status.spinner"_s);
    m_messageLabel = new QLabel(m_messageRow);
    m_messageLabel->setObjectName(u"toolbar-status.message"_s);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(false);
    // The label takes the width it is given; resizeEvent elides the text into it.
    m_messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_messageLabel->installEventFilter(this);
    m_cancelButton = new QToolButton(m_messageRow);
    m_cancelButton->setObjectName(u"toolbar-status.cancel"_s);
    m_cancelButton->setAutoRaise(true);
    m_cancelButton->setFocusPolicy(Qt::TabFocus);
    m_cancelButton->setAccessibleName(localized(u"Cancel"_s));
    m_cancelButton->setToolTip(m_cancelButton->accessibleName());
    m_cancelButton->setFixedSize(cancelButtonSize, cancelButtonSize);
    m_cancelButton->setIconSize(QSize(cancelSymbolSize, cancelSymbolSize));
    // Without other operations to stop, a click stops the shown one; with them, the button
    // offers its menu, each item named by its operation's message.
    m_cancelMenu = new QMenu(m_cancelButton);
    m_cancelMenu->setObjectName(u"toolbar-status.cancel-menu"_s);
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        if (m_otherCancels.isEmpty())
            Q_EMIT cancelRequested();
        else
            m_cancelButton->showMenu();
    });
    messageLayout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    messageLayout->addWidget(m_messageLabel, 1, Qt::AlignVCenter);
    messageLayout->addWidget(m_cancelButton, 0, Qt::AlignVCenter);

    m_countsRow = new QWidget(this);
    m_countsRow->setObjectName(u"toolbar-status.upstream"_s);
    QHBoxLayout *countsLayout = row(m_countsRow, itemSpacing);
    const auto group = [this, countsLayout](const QString &name, const QString &symbol, QLabel *&label,
                                            TSymbol *&arrow) {
        auto *box = new QWidget(m_countsRow);
        box->setObjectName(u"toolbar-status."_s + name);
        QHBoxLayout *layout = row(box, groupSpacing);
        label = new QLabel(box);
        label->setObjectName(u"toolbar-status."_s + name + u".count"_s);
        arrow = new TSymbol(symbol, arrowSize, box);
        arrow->setObjectName(u"toolbar-status."_s + name + u".arrow"_s);
        arrow->setFixedSize(arrowSize, arrowSize);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        layout->addWidget(arrow, 0, Qt::AlignVCenter);
        countsLayout->addWidget(box, 0, Qt::AlignVCenter);
        return box;
    };
    m_aheadGroup = group(u"ahead"_s, u"arrow.up"_s, m_aheadLabel, m_aheadArrow);
    m_behindGroup = group(u"behind"_s, u"arrow.down"_s, m_behindLabel, m_behindArrow);

    for (QLabel *label : {m_messageLabel, m_aheadLabel, m_behindLabel})
        label->setFont(statusFont());
    content->addWidget(m_messageRow, 1, Qt::AlignVCenter);
    content->addWidget(m_countsRow, 0, Qt::AlignVCenter);
    content->addStretch(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateContent();
}

void ToolbarStatusView::setActivityMessage(const std::optional<QString> &message)
{
    if (message == m_activityMessage)
        return;
    m_activityMessage = message;
    updateCancelMenu();
    updateContent();
    fadeIn();
}

void ToolbarStatusView::setCancellable(bool cancellable)
{
    if (cancellable == m_cancellable)
        return;
    m_cancellable = cancellable;
    updateCancelMenu();
    updateContent();
}

void ToolbarStatusView::setOtherCancels(const QList<OtherCancel> &cancels)
{
    if (cancels == m_otherCancels)
        return;
    m_otherCancels = cancels;
    updateCancelMenu();
    updateContent();
}

QList<QAction *> ToolbarStatusView::cancelChoices() const
{
    return m_otherCancels.isEmpty() ? QList<QAction *>() : m_cancelMenu->actions();
}

void ToolbarStatusView::updateCancelMenu()
{
    m_cancelMenu->clear();
    if (m_otherCancels.isEmpty()) {
        m_cancelButton->setMenu(nullptr);
        return;
    }
    const QString format = u"Cancel “%@”"_s;
    if (m_cancellable && m_activityMessage) {
        QAction *shown = m_cancelMenu->addAction(localizedFormat(format, {*m_activityMessage}));
        connect(shown, &QAction::triggered, this, &ToolbarStatusView::cancelRequested);
    }
    for (const OtherCancel &other : std::as_const(m_otherCancels)) {
        QAction *item = m_cancelMenu->addAction(localizedFormat(format, {other.message}));
        connect(item, &QAction::triggered, this, [this, id = other.id] { Q_EMIT otherCancelRequested(id); });
    }
    m_cancelButton->setMenu(m_cancelMenu);
    m_cancelButton->setPopupMode(QToolButton::DelayedPopup);
}

void ToolbarStatusView::setCounts(int ahead, int behind)
{
    if (ahead == m_ahead && behind == m_behind)
        return;
    m_ahead = ahead;
    m_behind = behind;
    updateContent();
}

void ToolbarStatusView::updateContent()
{
    const bool showsMessage = m_activityMessage.has_value();
    const bool showsAhead = !showsMessage && m_ahead >= 1;
    const bool showsBehind = !showsMessage && m_behind >= 1;
    m_messageRow->setVisible(showsMessage);
    m_cancelButton->setVisible(showsMessage && (m_cancellable || !m_otherCancels.isEmpty()));
    m_countsRow->setVisible(showsAhead || showsBehind);
    m_aheadGroup->setVisible(showsAhead);
    m_behindGroup->setVisible(showsBehind);
    m_aheadLabel->setText(QString::number(m_ahead));
    m_behindLabel->setText(QString::number(m_behind));
    m_messageLabel->setToolTip(m_activityMessage.value_or(QString()));
    m_messageLabel->setAccessibleName(m_activityMessage.value_or(QString()));
    elideMessage();
    updateGeometry();
}

void ToolbarStatusView::elideMessage()
{
    const QString message = m_activityMessage.value_or(QString());
    const int width = m_messageLabel->width();
    m_messageLabel->setText(width > 0 ? QFontMetrics(m_messageLabel->font()).elidedText(message, Qt::ElideRight, width)
                                      : message);
}

bool ToolbarStatusView::eventFilter(QObject *watched, QEvent *event)
{
    // The layout sizes the label after this item, so the text is fitted to the label's own size.
    if (watched == m_messageLabel && event->type() == QEvent::Resize)
        elideMessage();
    return QWidget::eventFilter(watched, event);
}

QSize ToolbarStatusView::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (m_activityMessage) {
        const int text = QFontMetrics(statusFont()).horizontalAdvance(*m_activityMessage);
        int width = m_spinner->sizeHint().width() + itemSpacing + qMin(text, maximumMessageWidth) + 2;
        if (m_cancellable || !m_otherCancels.isEmpty())
            width += itemSpacing + cancelButtonSize;
        hint.setWidth(width);
    }
    hint.setWidth(qMax(hint.width(), minimumItemWidth));
    return hint;
}

QSize ToolbarStatusView::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    hint.setWidth(minimumItemWidth);
    return hint;
}

void ToolbarStatusView::fadeIn()
{
    if (m_fade)
        m_fade->stop();
    if (m_reduceMotion && m_reduceMotion()) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(fadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Without the effect the item draws straight to the toolbar again.
    connect(fade, &QPropertyAnimation::finished, this, [this, effect] {
        if (graphicsEffect() == effect)
            setGraphicsEffect(nullptr);
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToolbarStatusView::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    for (QLabel *label : {m_messageLabel, m_aheadLabel, m_behindLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tokens.fg2);
        label->setPalette(palette);
    }
    m_aheadArrow->setColor(tokens.fg2);
    m_behindArrow->setColor(tokens.fg2);
    m_spinner->setColor(tokens.fg2);
    // The muted text colour fades into a dark toolbar; the symbol is a control, so it keeps the
    // contrast a control needs against the window.
    const QColor symbol = ColorContrast::nearestWithContrast(tokens.fg2, tokens.window, ColorContrast::largeText);
    m_cancelButton->setIcon(Symbols::icon(u"xmark.circle.fill"_s, symbol, cancelSymbolSize));
}
