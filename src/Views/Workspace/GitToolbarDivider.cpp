#include "Views/Workspace/GitToolbarDivider.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

GitToolbarDivider::GitToolbarDivider(ThemeEngine *engine, QWidget *parent) : QWidget(parent), m_engine(engine)
{
    setFixedSize(9, lineHeight);
    new ThemeObserver(this, engine, [this] { update(); });
}

void GitToolbarDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(width() / 2, 0, 1, height()), ThemePainting::tokensFor(m_engine, this).stroke);
}
