#pragma once

#include "Models/CodeDiffContent.h"
#include "Models/CodeDiffMode.h"
#include "Models/DiffResult.h"
#include "Models/FileInspection.h"
#include "Views/Diff/FileBytesReader.h"
#include "Views/Diff/HunkListView.h"

#include <QtWidgets/QWidget>

#include <optional>

class FileContentView;
class ImageComparisonView;
class ImageFileView;
class PreviewNotice;
class QStackedLayout;

// One file of the diff pane: its hunks unified or side by side, the whole file, or its image; or,
// in their place, a notice that the file is too large (with a way to show it anyway, unless it is
// beyond the display limit) or cannot be previewed. It owns no state of its own: the diff pane sets the inputs and answers
// forceLargeFileRequested by setting forceLargeFile.
class CodeDiffPane : public QWidget
{
    Q_OBJECT

public:
    using HunkAction = HunkListView::HunkAction;

    struct Inputs
    {
        FileDiff fileDiff;
        // The working tree; none without a repository.
        std::optional<QString> repoPath;
        CodeDiffMode mode = CodeDiffMode::diff;
        // The latest inspection of the file's path, if any.
        std::optional<FileInspection> inspection;
        // Handed to the hunk list as they are; an empty one hides its button.
        HunkAction onStageHunk;
        HunkAction onUnstageHunk;
        HunkAction onDiscardHunk;
        bool forceLargeFile = false;
        bool renderMarkdown = false;
        // The commit whose diff is shown: the whole file and the image are then that commit's
        // version, read through the blob reader. None for the working tree and the index.
        std::optional<QString> sourceCommit;
        // Without a commit: the index side of the change, whose whole file and image are the
        // index's version, read through the blob reader.
        bool fromIndex = false;
    };

    explicit CodeDiffPane(QWidget *parent = nullptr);
    ~CodeDiffPane() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }
    // How a commit's file is read (the git service's readBlobData for the pane's repository).
    void setBlobReader(BlobDataReader reader);

    const CodeDiffContent &content() const { return m_content; }
    QWidget *currentView() const;
    HunkListView *hunkList() const { return m_hunks; }
    PreviewNotice *largeFileNotice() const { return m_largeNotice; }
    PreviewNotice *unsupportedNotice() const { return m_unsupportedNotice; }
    // Made the first time they are shown.
    FileContentView *fileContentView() const { return m_fileView; }
    // The image of a change: both versions side by side, or the one an added or deleted file has.
    ImageComparisonView *imageComparison() const { return m_images; }
    // The version after the change, and the one before it.
    ImageFileView *imageView() const;
    ImageFileView *oldImageView() const;

    // "<size> — <n> lines", or "<size> — unknown line count" when the lines were not counted.
    static QString largeFileDetail(const FileMetadata &metadata);
    // Why a file beyond the display limit is not offered: "Files over 100 MB cannot be displayed".
    static QString displayLimitText();

Q_SIGNALS:
    // "Show Anyway" was clicked: the owner sets forceLargeFile.
    void forceLargeFileRequested();

private:
    void showHunks(HunkLayout layout);
    // Where the whole file or the image is read from; none without a repository.
    std::optional<FileBytesReader> fileReader() const;
    // Where the version before the change is read from.
    std::optional<FileBytesReader> oldFileReader() const;
    // A reader of a git object that fails when the pane has no blob reader.
    FileBytesReader objectReader(const QString &object) const;

    QStackedLayout *m_stack;
    HunkListView *m_hunks;
    PreviewNotice *m_largeNotice;
    PreviewNotice *m_unsupportedNotice;
    FileContentView *m_fileView = nullptr;
    ImageComparisonView *m_images = nullptr;
    BlobDataReader m_blobReader;
    Inputs m_inputs;
    CodeDiffContent m_content;
    // What the file views were last given.
    struct LoadKey
    {
        CodeDiffContent::Kind kind;
        QUuid file;
        QString path;
        std::optional<QString> repoPath;
        std::optional<QString> sourceCommit;
        bool fromIndex;
        friend bool operator==(const LoadKey &, const LoadKey &) = default;
    };
    std::optional<LoadKey> m_loaded;
};
