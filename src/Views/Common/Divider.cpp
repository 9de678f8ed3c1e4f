#include "Views/Common/Divider.h"

#include "Services/ThemeEngine.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>

Divider::Divider(ThemeEngine *engine, QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent), m_engine(engine)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    new ThemeObserver(this, engine, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePainting::tokensFor(m_engine, this).stroke);
}
