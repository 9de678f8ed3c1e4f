#pragma once

#include "Views/Diff/FileBytesReader.h"

#include <QtWidgets/QWidget>

#include <optional>

class ImageFileView;

// The image of a file's change: the version before it and the version after it side by side,
// each with its size, or the one version an added or a deleted file has.
class ImageComparisonView : public QWidget
{
    Q_OBJECT

public:
    // Where a version is read from; no reader means there is no repository to read from.
    struct Source
    {
        std::optional<FileBytesReader> reader;
    };

    explicit ImageComparisonView(QWidget *parent = nullptr);

    // Starts afresh with these versions; a side without a version is hidden.
    void setSources(std::optional<Source> before, std::optional<Source> after);

    ImageFileView *beforeView() const { return m_before; }
    ImageFileView *afterView() const { return m_after; }

private:
    ImageFileView *m_before;
    ImageFileView *m_after;
};
