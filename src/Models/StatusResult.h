#pragma once

#include "Models/FileChange.h"

#include <QtCore/QList>

// The paths of one status read, in the order in which git reported them.
struct StatusResult
{
    QList<FileChange> files;
};
