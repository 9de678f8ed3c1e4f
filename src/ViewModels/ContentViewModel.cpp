/*
 * Keeps a list of changed files and stores a new one before signalling, so slots read the new
 * list.
 */
#include "ViewModels/ContentViewModel.h"

ContentViewModel::ContentViewModel(QList<FileChange> initialFileChanges, QObject *parent)
    : QObject(parent), m_fileChanges(std::move(initialFileChanges))
{
}

void ContentViewModel::setFileChanges(QList<FileChange> files)
{
    if (m_fileChanges == files)
        return;
    m_fileChanges = std::move(files);
    Q_EMIT fileChangesChanged();
}
