#pragma once

#include "ViewModels/ToastManager.h"

#include <QtCore/QStringList>

// The texts of the toasts on show, oldest first.
inline QStringList toastMessages(const ToastManager &toasts)
{
    QStringList out;
    for (const ToastItem &toast : toasts.toasts())
        out.append(toast.message);
    return out;
}
