#pragma once

#include "Views/Diff/FileBytesReader.h"

#include <QCoro/QCoroTask>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class FittedImage;
class PreviewNotice;
class QLabel;
class QScrollArea;
class QStackedLayout;
class TLoadingState;

// An image file: the image at the pane's width with its size under it. The bytes are read and
// decoded on workers (Qt's allocation limit keeps a small file from decoding into gigabytes);
// only the decoded image is applied here, and only when no newer file was set meanwhile.
class ImageFileView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageFileView(QWidget *parent = nullptr);

    // Starts afresh with this file: "Loading image..." until it is decoded. No reader means there
    // is no repository to read from, which fails at once.
    void setSource(std::optional<FileBytesReader> reader);

    enum class State { loading, shown, failed };
    State state() const { return m_state; }
    // The decoded image's size in logical pixels, e.g. "640 x 480".
    QString dimensionsText() const;

    // Decodes with automatic orientation; a null image when the bytes are no image Qt can read.
    static QImage decode(const QByteArray &bytes);

Q_SIGNALS:
    // The image or the failure view is shown.
    void loadFinished();

private:
    QCoro::Task<> load(quint64 generation, FileBytesReader reader);
    void apply(const QImage &image);
    void applyColors();

    QStackedLayout *m_stack;
    TLoadingState *m_loading;
    QScrollArea *m_scroll;
    FittedImage *m_image;
    QLabel *m_dimensions;
    PreviewNotice *m_failure;
    State m_state = State::loading;
    quint64 m_generation = 0;
};
