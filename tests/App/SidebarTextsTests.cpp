/*
 * Checks that two sidebar texts fit at a fixed window size, by comparing the room the laid-out
 * widgets have with what their own fonts need. Each test prepares the repository first, then has
 * the fixture open it in the running program and hand back the named widget to measure.
 */
#include "ViewModels/AppViewModel.h"
#include "Views/Shell/MainView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The repository sidebar at the program's own first sidebar width, in a 1200 × 800 window and the
// default font.
class SidebarTexts : public ProgramTest
{
protected:
    // The program ends before the repository it has open is released.
    void TearDown() override
    {
        ProgramTest::TearDown();
        repo.reset();
    }

    // Returns null if the widget does not become visible in time; the window owns the widget, so
    // it is valid only until TearDown.
    QWidget *openAt1200x800(const QString &objectName)
    {
        start();
        MainView &window = *app->mainWindow();
        window.resize(1200, 800);
        app->appViewModel().openRepository(repo->path());
        QWidget *found = nullptr;
        // Looked up anew on each pass, since the widget may not exist until the repository has
        // loaded.
        const bool shown = serveEventsUntil([&] {
            found = window.findChild<QWidget *>(objectName);
            return found && found->isVisible();
        });
        // Late git results and pending layout events are served first, so the caller measures
        // final sizes.
        settleGitWork();
        QCoreApplication::processEvents();
        return shown ? found : nullptr;
    }

    std::unique_ptr<TempRepo> repo = std::make_unique<TempRepo>();
};

TEST_F(SidebarTexts, TheEmptyRepositoryHeadingShowsWhole)
{
    QWidget *empty = openAt1200x800(u"sidebar-empty"_s);
    ASSERT_NE(empty, nullptr);
    QLabel *heading = nullptr;
    for (QLabel *label : empty->findChildren<QLabel *>())
        if (label->text() == u"Empty repository"_s)
            heading = label;
    ASSERT_NE(heading, nullptr);
    // As the label measures when it wraps, by the text's bounding box.
    const QFontMetrics metrics = heading->fontMetrics();
    const QRect contents = heading->contentsRect();
    // The 10000-pixel box leaves the text unwrapped, giving its full one-line width.
    EXPECT_GE(contents.width(), metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, heading->text()).width())
        << "the heading wraps";
    EXPECT_LE(metrics.boundingRect(QRect(0, 0, contents.width(), 10000), Qt::TextWordWrap, heading->text()).height(),
              contents.height())
        << "lines of the heading are cut off";
}

TEST_F(SidebarTexts, TheSearchPlaceholderShowsWhole)
{
    repo->write(u"a.txt"_s, "a\n");
    repo->commitAll(u"First"_s);
    // The cast passes null on, so the assertion below catches both a timeout and a widget of
    // another type.
    auto *field = qobject_cast<QLineEdit *>(openAt1200x800(u"sidebar-search-field"_s));
    ASSERT_NE(field, nullptr);
    const QString placeholder = field->placeholderText();
    ASSERT_EQ(placeholder, u"Search branches, tags…"_s);
    // A line edit draws its text 2 pixels in from each side of its contents.
    const int room = field->contentsRect().width() - 4;
    // elidedText returns its input unchanged only when it fits: contents 200 wide leave room for
    // 196.
    EXPECT_EQ(QFontMetrics(field->font()).elidedText(placeholder, Qt::ElideRight, room), placeholder)
        << "room " << room << " for " << QFontMetrics(field->font()).horizontalAdvance(placeholder);
}

} // namespace
