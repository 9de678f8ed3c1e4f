#include "Views/DesignSystem/WrappingLabel.h"

#include <cmath>

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The widest line when nothing wraps; fractional advances are rounded up so it never wraps.
    qreal natural = 0;
    const QFontMetricsF metrics(font());
    for (const QString &line : text().split(u'\n'))
        natural = qMax(natural, metrics.horizontalAdvance(line));
    const int width = qMin(int(std::ceil(natural)) + margins.left() + margins.right() + 2 * margin(), maximumWidth());
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    return {0, heightForWidth(sizeHint().width())};
}

int WrappingLabel::heightForWidth(int width) const { return QLabel::heightForWidth(qMin(width, maximumWidth())); }
