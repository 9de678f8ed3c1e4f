/*
 * Maps a toast's kind to its symbol, theme colour and duration. The switches have no default, so a
 * compiler that warns about unhandled enumerators points at a newly added kind. A value no case
 * matches gets an empty name, an invalid colour or three seconds.
 */
#include "ViewModels/ToastType.h"

#include "Models/ThemeColors.h"

using namespace Qt::StringLiterals;

QString toastSymbolName(ToastType type)
{
    switch (type) {
    case ToastType::notice:
        return u"checkmark.circle.fill"_s;
    case ToastType::warning:
        return u"exclamationmark.triangle.fill"_s;
    case ToastType::error:
        return u"xmark.circle.fill"_s;
    }
    return {};
}

QColor toastColor(ToastType type, const ThemeColors &colors)
{
    switch (type) {
    case ToastType::notice:
        return colors.toast.notice.color();
    case ToastType::warning:
        return colors.toast.warning.color();
    case ToastType::error:
        return colors.toast.error.color();
    }
    return {};
}

double toastDuration(ToastType type)
{
    switch (type) {
    case ToastType::notice:
        return 3;
    case ToastType::warning:
        return 4;
    case ToastType::error:
        return 5;
    }
    return 3;
}
