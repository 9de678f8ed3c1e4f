#include "Views/DesignSystem/WrappingLabel.h"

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
    // The widest line when nothing wraps, measured as the label measures when it wraps: by the
    // text's bounding box, which can be a pixel or two wider than its summed advances.
    const int natural = fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text()).width();
    const int width = qMin(natural + margins.left() + margins.right() + 2 * margin(), maximumWidth());
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    return {0, heightForWidth(sizeHint().width())};
}

int WrappingLabel::heightForWidth(int width) const { return QLabel::heightForWidth(qMin(width, maximumWidth())); }
