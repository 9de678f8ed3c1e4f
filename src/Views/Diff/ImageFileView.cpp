/*
 * Shows one image file through three stacked pages: loading, the scrolled image and a failure
 * notice. setSource clears the old image and starts load, a coroutine that awaits the bytes and
 * then the decoding on the global thread pool; apply picks the final page and emits loadFinished.
 * Each setSource raises a generation counter, by which a load that resumes late sees that a newer
 * file took its place and stops without touching the widgets.
 */
#include "Views/Diff/ImageFileView.h"

#include "Models/ThemeFonts.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ServiceAnswer.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/FittedImage.h"
#include "Views/Diff/PreviewNotice.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

ImageFileView::ImageFileView(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)),
      m_loading(new TLoadingState(localized(u"Loading image..."_s), this)), m_scroll(new QScrollArea(this)),
      m_image(new FittedImage), m_dimensions(new QLabel),
      m_failure(new PreviewNotice(u"photo.badge.exclamationmark"_s, localized(u"Failed to load image"_s), this))
{
    setObjectName(u"image-file"_s);
    m_loading->setObjectName(u"image-file.loading"_s);
    m_failure->setObjectName(u"image-file.failure"_s);
    m_image->setObjectName(u"image-file.image"_s);
    m_dimensions->setObjectName(u"image-file.dimensions"_s);
    m_dimensions->setTextFormat(Qt::PlainText);
    m_dimensions->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    auto *imageRow = new QVBoxLayout;
    imageRow->setContentsMargins(16, 16, 16, 16);
    imageRow->addWidget(m_image);
    column->addLayout(imageRow);
    column->addWidget(m_dimensions, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The view's own background shows through (setWidget turns the content's filling on).
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The content follows the viewport's width instead of keeping its own, so the image is laid
    // out again when the pane is resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_failure);

    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
    ThemePainting::fillBackground(this, &ThemeTokens::window);
}

void ImageFileView::applyColors()
{
    m_dimensions->setFont(ThemePainting::themeFont(this, &ThemeFonts::monospaced, true));
    QPalette colours = m_dimensions->palette();
    colours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::tertiary));
    m_dimensions->setPalette(colours);
    update();
}

// Runs on a pool thread, so it must stay static and touch no widget.
QImage ImageFileView::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored with the image: a 4000 x 3000 photo marked as turned by 90
    // degrees comes out as 3000 x 4000.
    reader.setAutoTransform(true);
    return reader.read();
}

void ImageFileView::setSource(std::optional<FileBytesReader> reader)
{
    // Raised before the reader is looked at, so loads still under way become stale even when this
    // call has nothing to read.
    const quint64 generation = ++m_generation;
    // The last file's image goes now: nothing of it may show under the new one.
    m_image->setImage(QImage());
    m_dimensions->clear();
    m_state = State::loading;
    m_stack->setCurrentWidget(m_loading);
    if (!reader) {
        // Runs within this call, so loadFinished is emitted before setSource returns; connect to
        // it first.
        apply(QImage());
        return;
    }
    // The returned task is not kept; the coroutine runs on without it.
    load(generation, std::move(*reader));
}

QCoro::Task<> ImageFileView::load(quint64 generation, FileBytesReader reader)
{
    // The view can be destroyed while the coroutine is suspended, so after each co_await this
    // pointer is tested before any member is read.
    QPointer self(this);
    // Missing, unreadable, or not in the commit: the failure view.
    const ServiceAnswer<QByteArray> bytes = co_await answerOf(reader());
    // If file A is set as generation 1 and B as 2 before A's bytes arrive, A stops here and is
    // never decoded.
    if (!self || generation != m_generation)
        co_return;
    QImage image;
    if (bytes.value)
        image = (co_await answerOf(QtConcurrent::run(QThreadPool::globalInstance(), decode, *bytes.value))).value.value_or(QImage());
    // Decoding was another suspension, so both conditions may have changed again. Missing bytes
    // leave the image null, which apply turns into the failure page.
    if (!self || generation != m_generation)
        co_return;
    apply(image);
}

void ImageFileView::apply(const QImage &image)
{
    if (image.isNull()) {
        m_state = State::failed;
        m_stack->setCurrentWidget(m_failure);
    } else {
        m_state = State::shown;
        m_image->setImage(image);
        // Asked of the widget, so the image must be set first.
        const QSize size = m_image->imageSize();
        m_dimensions->setText(QString::number(size.width()) + u" x "_s + QString::number(size.height()));
        m_stack->setCurrentWidget(m_scroll);
    }
    // Comes last so that slots see the final state and page. A load that was overtaken never gets
    // here, so two quick setSource calls may give one signal.
    Q_EMIT loadFinished();
}

QString ImageFileView::dimensionsText() const { return m_dimensions->text(); }
