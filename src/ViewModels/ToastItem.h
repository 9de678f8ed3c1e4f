#pragma once

#include "ViewModels/ToastType.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// One toast. Its message, kind and time of death never change; it only absorbs repeats.
struct ToastItem
{
    QUuid id;
    ToastType type = ToastType::notice;
    // Already localised; shown as passed.
    QString message;
    // Repeats absorbed; the toast stands for repeatCount + 1 occurrences.
    int repeatCount = 0;
    // Scheduler::now() when it was made, in milliseconds; a repeat does not move it.
    qint64 createdAt = 0;

    friend bool operator==(const ToastItem &, const ToastItem &) = default;

    // The message, then " (x3)" once it has absorbed two repeats; never looked up again.
    QString displayText() const;
};
