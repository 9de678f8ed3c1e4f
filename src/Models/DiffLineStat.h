#pragma once

#include <QtCore/QtGlobal>

// Lines added and deleted by a diff, as git counts them (binary files count none).
struct DiffLineStat
{
    qint64 additions = 0;
    qint64 deletions = 0;

    friend bool operator==(const DiffLineStat &, const DiffLineStat &) = default;
};
