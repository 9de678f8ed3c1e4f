/*
 * Builds a toast's text, widening the count before adding one to avoid overflow.
 */
#include "ViewModels/ToastItem.h"

using namespace Qt::StringLiterals;

QString ToastItem::displayText() const
{
    if (repeatCount < 1)
        return message;
    return message + u" (x"_s + QString::number(qint64(repeatCount) + 1) + u')';
}
