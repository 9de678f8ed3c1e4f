#pragma once

#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class TButton;

// The buttons over the hovered hunk's header: "Stage", "Unstage" and "Discard Changes...", each
// shown only when its action is set, in that order.
class HunkButtonBar : public QWidget
{
    Q_OBJECT

public:
    explicit HunkButtonBar(QWidget *parent);

    void setShownButtons(bool stage, bool unstage, bool discard);
    bool hasButtons() const;
    // 0 transparent, 1 opaque; the bar fades in and out with the hover.
    void setOpacity(qreal opacity);

Q_SIGNALS:
    void stageClicked();
    void unstageClicked();
    void discardClicked();

private:
    TButton *m_stage;
    TButton *m_unstage;
    TButton *m_discard;
    QGraphicsOpacityEffect *m_opacity;
};
