#pragma once

#include "Models/FileChange.h"

#include <QtCore/QList>
#include <QtCore/QObject>

// The working tree's changed files as the history pane shows them, in the status's order. It
// runs no git: the tab hands it the files of each status the changes pane reads, so one run
// serves both. Lives on the GUI thread.
class ContentViewModel : public QObject
{
    Q_OBJECT

public:
    // With initial files the model shows them at once (previews).
    explicit ContentViewModel(QList<FileChange> initialFileChanges = {}, QObject *parent = nullptr);

    const QList<FileChange> &fileChanges() const { return m_fileChanges; }
    // Signals only when the list differs.
    void setFileChanges(QList<FileChange> files);

Q_SIGNALS:
    void fileChangesChanged();

private:
    QList<FileChange> m_fileChanges;
};
