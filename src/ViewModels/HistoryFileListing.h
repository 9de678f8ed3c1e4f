#pragma once

#include "Models/FileChange.h"
#include "Models/FileChangesSortOrder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

// What the history pane shows of a commit's changed files: the files that pass the filter in the
// chosen order, the status counts of the whole list and the names that tell apart files of one
// name among the shown ones. Made once when an input changes, never while painting.
struct HistoryFileListing
{
    // The files that pass the filter: files of other kinds first, then type changes, renames and
    // copies; each group by file name, equal names in the commit's order.
    QList<FileChange> files;
    // Over the whole list, whatever the filter: tracked files shown as "A", "M" or "D".
    int addedCount = 0;
    int modifiedCount = 0;
    int deletedCount = 0;
    int totalCount = 0;
    // File id → the name a flat list shows, for files whose name occurs twice among `files`.
    QHash<QString, QString> displayNames;

    // The filter applies while search is on and the text is not empty: a case-insensitive
    // containment in the full path, the text not trimmed. Display names are made only when asked
    // (a tree labels files by their own names).
    static HistoryFileListing derive(const QList<FileChange> &all, bool isSearchActive, const QString &searchText,
                                     FileChangesSortOrder order, bool withDisplayNames = true,
                                     const QLocale &locale = QLocale());
};
