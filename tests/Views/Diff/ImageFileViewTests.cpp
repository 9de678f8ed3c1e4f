/*
 * Drives an image viewer widget through its loading, shown and failed states. Bytes reach the view
 * either from a HeldReader, whose read stays pending until the test finishes or cancels it, or
 * from files in a temporary directory. Each test sets a source, runs the event loop until the view
 * leaves the loading state, and then checks the state, the page on top of the stack or the
 * dimensions text. Results arrive through the event loop, so nothing about a finished read can be
 * checked before it has been served.
 */
#include "Views/Diff/ImageFileView.h"

#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/PreviewNotice.h"
#include "HeldReader.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Handles what is pending now and does not wait for more. A result that needs several trips
// through the loop needs several calls.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A PNG of this size: a gradient with a circle, so a picture of it shows scaling and colours.
QByteArray png(int width, int height)
{
    // The pixels start out uninitialised; the gradient fill covers the whole rectangle, so none of
    // that reaches the encoded bytes. At 640 x 480 the circle is centred on (448, 168) with a
    // radius of 76.8.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x2F, 0x80, 0xED));
    gradient.setColorAt(1, QColor(0x9B, 0x51, 0xE0));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0xF2, 0xC9, 0x4C));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.7, height * 0.35), width * 0.12, width * 0.12);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// The cast is unchecked, so the view's top-level layout has to stay a QStackedLayout.
QWidget *currentPage(const ImageFileView &view)
{
    return static_cast<QStackedLayout *>(view.layout())->currentWidget();
}

// Failed ends the wait just as shown does, so callers still check which state was reached.
bool waitLoaded(ImageFileView &view)
{
    return serveEventsUntil([&view] { return view.state() != ImageFileView::State::loading; });
}

class ImageFileViewTest : public testing::Test
{
protected:
    ImageFileViewTest() { WindowTheme::attach(&view, &theme.engine()); }

    // The file is closed when it goes out of scope on return, so its bytes are flushed before a
    // caller reads the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Null when the view has no such child, hence the null check before the notice is read.
    PreviewNotice *failure() { return view.findChild<PreviewNotice *>(u"image-file.failure"_s); }

    // Declared before the view, so it is destroyed after the view that is attached to its engine.
    TestThemeEngine theme;
    QTemporaryDir dir;
    ImageFileView view;
};

} // namespace

TEST_F(ImageFileViewTest, ShowsTheImageWithItsSize)
{
    HeldReader held;
    view.setSource(held.reader());
    // The held read cannot complete yet, which makes the loading page certain to be observable
    // here.
    EXPECT_EQ(view.state(), ImageFileView::State::loading);
    auto *loading = view.findChild<TLoadingState *>(u"image-file.loading"_s);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(currentPage(view), loading);
    EXPECT_EQ(loading->text(), u"Loading image..."_s);

    held.finish(png(640, 480));
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view.state(), ImageFileView::State::shown);
    EXPECT_EQ(view.dimensionsText(), u"640 x 480"_s);
}

// Without a reader the bytes and the missing flag are ignored; with the flag set, the bytes are
// ignored and no file is written.
struct FailureCase
{
    const char *name;
    bool withReader;
    QByteArray bytes;
    bool missing;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class ImageFileFailure : public ImageFileViewTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ImageFileFailure, ShowsTheFailureView)
{
    const FailureCase &c = GetParam();
    if (!c.withReader) {
        view.setSource(std::nullopt);
    } else {
        const QString path = c.missing ? dir.filePath(u"gone.png"_s) : write(u"x.png"_s, c.bytes);
        view.setSource(FileBytes::fromWorkingTree(path));
    }
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view.state(), ImageFileView::State::failed);
    ASSERT_NE(failure(), nullptr);
    EXPECT_EQ(currentPage(view), failure());
    EXPECT_EQ(failure()->title(), u"Failed to load image"_s);
    EXPECT_EQ(failure()->symbolName(), u"photo.badge.exclamationmark"_s);
}

// The names become test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ImageFileFailure,
                         testing::Values(FailureCase{"not_an_image", true, "not an image", false},
                                         FailureCase{"missing", true, {}, true},
                                         FailureCase{"no_repository", false, {}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A read cancelled without bytes (its service went away) fails like any other read.
TEST_F(ImageFileViewTest, AReadCancelledWithoutBytesShowsTheFailureView)
{
    HeldReader held;
    view.setSource(held.reader());
    ASSERT_EQ(held.calls(), 1);
    held.cancel();
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view.state(), ImageFileView::State::failed);
    EXPECT_EQ(currentPage(view), failure());
}

// File A's read is held while file B is shown: B stays when A's read completes.
TEST_F(ImageFileViewTest, ALateReadOfThePreviousFileIsDropped)
{
    HeldReader first;
    HeldReader second;
    view.setSource(first.reader());
    view.setSource(second.reader());
    second.finish(png(20, 10));
    ASSERT_TRUE(waitLoaded(view));
    first.finish(png(640, 480));
    // The view is already shown, so there is no state change to wait for; twenty rounds give the
    // late result the chance to arrive and do harm.
    for (int i = 0; i < 20; ++i)
        settle();
    EXPECT_EQ(view.dimensionsText(), u"20 x 10"_s);

    // A new file shows nothing of the last one while it loads.
    HeldReader third;
    view.setSource(third.reader());
    EXPECT_EQ(view.state(), ImageFileView::State::loading);
    EXPECT_EQ(view.dimensionsText(), QString());
    third.finish(png(3, 2));
    ASSERT_TRUE(waitLoaded(view));
    EXPECT_EQ(view.dimensionsText(), u"3 x 2"_s);
}

TEST_F(ImageFileViewTest, RendersAnImage)
{
    view.setSource(FileBytes::fromWorkingTree(write(u"photo.png"_s, png(640, 480))));
    ASSERT_TRUE(waitLoaded(view));
    saveLightAndDarkScreenshots(view, u"image-file"_s, QSize(520, 460));
    // A second view gives the failure page its own picture and leaves the loaded one untouched for
    // the last check.
    ImageFileView failed;
    WindowTheme::attach(&failed, &theme.engine());
    failed.setSource(std::nullopt);
    saveLightAndDarkScreenshots(failed, u"image-file-failed"_s, QSize(420, 260));
    EXPECT_EQ(view.dimensionsText(), u"640 x 480"_s);
}
