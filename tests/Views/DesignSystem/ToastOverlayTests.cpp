/*
 * Shows toasts through a manager and checks the badges that the overlay lays over a window: place,
 * wrapping, colours, and that input reaches the content underneath. Time is driven by hand on two
 * separate clocks, the scheduler for how long a toast lives and the animation driver for how a
 * badge moves. A badge therefore has to be brought to rest with the animation clock before its
 * position is measured. An expired toast leaves the overlay's list at once, while its badge lives
 * on until it has slid out.
 */
#include "Views/DesignSystem/ToastOverlay.h"

#include "Models/GitServiceError.h"
#include "Models/ThemeFonts.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/ToastBadge.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/ManualAnimationDriver.h"
#include "support/ManualScheduler.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window whose content is one big button, with the toasts over it.
class ToastOverlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(u"Underneath"_s, &window);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        WindowTheme::attach(&window, &theme.engine());
        // Created after the button, so it starts above it in the window's stacking order.
        overlay = new ToastOverlay(&manager, &window);
        window.resize(600, 400);
        window.show();
        QCoreApplication::sendPostedEvents();
    }

    // Lets every entering or leaving badge arrive.
    void finishAnimations()
    {
        // Goes a little past the animation's length so that no badge is left on its last step.
        animations.advanceBy(ToastBadge::animationMilliseconds + 50);
        // A plain sendPostedEvents() does not carry out deleteLater() here, as no event loop is
        // running; asking for DeferredDelete by type does, so badges that have left are really
        // gone afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The card of a badge in the window's coordinates.
    QRect cardInWindow(ToastBadge *badge)
    {
        // cardRect() is in the badge's own coordinates, so it is shifted by where the badge's
        // origin lies in the window.
        return badge->cardRect().translated(badge->mapTo(&window, QPoint(0, 0)));
    }

    ManualAnimationDriver animations;
    ManualScheduler scheduler;
    TestThemeEngine theme;
    // Members are destroyed in reverse order: the window goes first and takes the overlay with it,
    // while the manager, the theme and the scheduler they use are still alive. Keep the window
    // below them.
    ToastManager manager{scheduler};
    QWidget window;
    QPushButton *button = nullptr;
    ToastOverlay *overlay = nullptr;
};

TEST_F(ToastOverlayTest, CoversTheWindowAndStaysOnTop)
{
    EXPECT_EQ(overlay->geometry(), window.rect());
    window.resize(700, 300);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 300));
    auto *later = new QLabel(u"added later"_s, &window);
    later->show();
    // Qt keeps sibling widgets in stacking order, so being the last child means being drawn on
    // top, even after a newer widget was added.
    EXPECT_EQ(window.children().last(), overlay);
}

TEST_F(ToastOverlayTest, StacksBadgesCentredUnderTheTopEdge)
{
    manager.show(u"Fetched from origin"_s, ToastType::notice, 3);
    manager.show(u"Push failed: the remote rejected the update"_s, ToastType::error, 5);
    finishAnimations();
    const QList<ToastBadge *> badges = overlay->badges();
    ASSERT_EQ(badges.size(), 2);
    const QRect first = cardInWindow(badges.at(0));
    const QRect second = cardInWindow(badges.at(1));
    EXPECT_EQ(first.top(), 8);
    // QRect::bottom() is top + height - 1, hence the 1 before the gap of 8: a first card 30 high
    // covers 8 to 37, and the second starts at 46.
    EXPECT_EQ(second.top(), first.bottom() + 1 + 8);
    // The middle of a window 600 wide, give or take a pixel for rounding when a card's width is
    // odd.
    EXPECT_NEAR(first.center().x(), 300, 1);
    EXPECT_NEAR(second.center().x(), 300, 1);
    EXPECT_GT(second.width(), first.width()) << "each as wide as its text";
    EXPECT_EQ(badges.at(0)->text(), u"Fetched from origin"_s);
    EXPECT_EQ(badges.at(1)->symbolName(), u"xmark.circle.fill"_s);
}

TEST_F(ToastOverlayTest, ClicksAndWheelEventsPassThroughAToast)
{
    manager.show(u"Fetched from origin"_s, ToastType::notice, 3);
    finishAnimations();
    const QPoint centre = cardInWindow(overlay->badges().constFirst()).center();
    EXPECT_EQ(window.childAt(centre), button) << "wheel events go to what childAt finds";
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The click goes to the native window and not to the button, so Qt itself has to choose the
    // receiver and a badge that took the mouse would be noticed.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ToastOverlayTest, BadgesSlideInAndOutWhileTheListChangesAtOnce)
{
    manager.show(u"Stashed"_s, ToastType::notice, 3);
    ToastBadge *badge = overlay->badges().constFirst();
    // Becomes null when the badge is deleted, which lets the test ask about its life without
    // touching a dangling pointer.
    const QPointer<ToastBadge> guard(badge);
    EXPECT_LT(badge->y() + badge->cardRect().bottom(), 0) << "starts above the top edge";
    // Part of the way through the slide: the card has come into view but has not reached its
    // resting place.
    animations.advanceBy(125);
    EXPECT_GT(badge->y() + badge->cardRect().bottom(), 0);
    EXPECT_LT(cardInWindow(badge).top(), 8) << "still moving";
    finishAnimations();
    EXPECT_EQ(cardInWindow(badge).top(), 8);

    // Uses up the toast's 3 seconds on the scheduler alone, so the leaving badge has not moved
    // yet.
    scheduler.advance(3000);
    EXPECT_TRUE(manager.toasts().isEmpty());
    EXPECT_TRUE(overlay->badges().isEmpty()) << "the list changes at once";
    ASSERT_TRUE(guard) << "the badge stays while it leaves";
    animations.advanceBy(125);
    EXPECT_LT(cardInWindow(badge).top(), 8);
    finishAnimations();
    EXPECT_FALSE(guard) << "and goes when it has left";
}

TEST_F(ToastOverlayTest, ARepeatKeepsTheBadgeAndUpdatesItsText)
{
    manager.show(u"Fetched"_s, ToastType::notice, 3);
    finishAnimations();
    ToastBadge *badge = overlay->badges().constFirst();
    const int width = badge->cardRect().width();
    scheduler.advance(200);
    // The same text and type while the first toast is still up: the manager counts it instead of
    // adding another, and the badge object must stay the same one.
    manager.show(u"Fetched"_s, ToastType::notice, 3);
    EXPECT_EQ(overlay->badges(), QList<ToastBadge *>{badge});
    EXPECT_EQ(badge->text(), u"Fetched (x2)"_s);
    EXPECT_GT(badge->cardRect().width(), width);
    finishAnimations();
    // The wider text has to be centred again, not just grown to one side.
    EXPECT_NEAR(cardInWindow(badge).center().x(), 300, 1);
}

TEST_F(ToastOverlayTest, ALongMessageWrapsToTwoLinesAndEndsInAnEllipsis)
{
    QString message;
    for (int i = 0; i < 40; ++i)
        message += u"word%1 "_s.arg(i);
    manager.show(message.trimmed(), ToastType::warning, 4);
    manager.show(u"fatal: first line\nsecond line"_s, ToastType::error, 5);
    finishAnimations();
    ToastBadge *longBadge = overlay->badges().at(0);
    EXPECT_EQ(longBadge->lines().size(), 2);
    // The 40 words need more than the two lines allowed, so the cut shows as the ellipsis
    // character at the end of the second.
    EXPECT_TRUE(longBadge->lines().at(1).endsWith(QChar(0x2026)));
    EXPECT_LE(longBadge->cardRect().width(), window.width());
    // A line break in the message is kept as a line of its own, even where the text would have
    // fitted on one.
    EXPECT_EQ(overlay->badges().at(1)->lines(), (QStringList{u"fatal: first line"_s, u"second line"_s}));
}

// A failure caused by a held lock reads whole, the way to clear it included, at the window's first
// size: git's own six lines would end in an ellipsis before it.
TEST_F(ToastOverlayTest, AHeldLockFailureReadsWhole)
{
    window.resize(1200, 800);
    const QString message = u"Stage failed: git add failed: "_s
        + GitServiceError::heldLockAdvice(u"/home/someone/projects/tovik-sample-repository/.git/index.lock"_s);
    manager.show(message, ToastType::error, 5);
    finishAnimations();
    const QStringList lines = overlay->badges().constFirst()->lines();
    // Joining the lines with spaces gives the message back only if it was broken at spaces and
    // nothing was cut; an ellipsis would make the two differ.
    EXPECT_EQ(lines.join(u' '), message);
}

TEST_F(ToastOverlayTest, FollowsTheThemesToastColourAndCaptionFont)
{
    manager.show(u"Merge failed"_s, ToastType::error, 5);
    finishAnimations();
    ToastBadge *badge = overlay->badges().constFirst();
    EXPECT_EQ(badge->iconColor(), theme->currentTheme().colors.toast.error.color());

    // Works on a copy, with its own id, and hands it to the engine while the badge is already
    // showing, so the new colour has to reach an existing badge.
    Theme changed = theme->currentTheme();
    changed.id = u"changed"_s;
    changed.colors.toast.error = ThemeColor(u"#1e90ff"_s);
    theme->setCurrentTheme(changed);
    EXPECT_EQ(badge->iconColor(), QColor(0x1e, 0x90, 0xff));
    // A point 23 pixels in from the card's left edge and 3 above its middle, which has to land on
    // the icon's solid colour.
    const QPoint icon = badge->cardRect().topLeft() + QPoint(16 + 7, badge->cardRect().height() / 2 - 3);
    EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*badge, icon), QColor(0x1e, 0x90, 0xff), 3));

    theme->setFontSizeOffset(2);
    // A theme may carry no fonts of its own; the defaults are then the ones to compare with.
    const ThemeFont caption = changed.fonts.value_or(ThemeFonts::defaults()).caption;
    EXPECT_DOUBLE_EQ(badge->textFont().pointSizeF(), fontSizeFromPoints(caption.size + 2));
    // Pins the caption at 11, so that the offset of 2 makes 13 and the line above is not merely
    // comparing the theme with itself.
    EXPECT_DOUBLE_EQ(caption.size + 2, 13);
    EXPECT_EQ(badge->textFont().weight(), QFont::Medium);
    EXPECT_FALSE(badge->textFont().fixedPitch());
}

// Three toasts over some content, light and dark.
TEST(ToastOverlayScreenshot, RendersLightAndDark)
{
    ManualAnimationDriver animations;
    ManualScheduler scheduler;
    TestThemeEngine theme;
    ToastManager manager(scheduler);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    for (int i = 0; i < 8; ++i)
        layout->addWidget(new QLabel(u"Commit %1 · refactor the lane layout of the graph"_s.arg(i + 1), &window));
    WindowTheme::attach(&window, &theme.engine());
    // Lives on the stack although the window is its parent. Declared after the window, it is
    // destroyed first and removes itself from the window's children, so it is not deleted twice.
    ToastOverlay overlay(&manager, &window);
    manager.show(u"Fetched from origin"_s, ToastType::notice, 3);
    manager.show(u"3 files have conflicts after the cherry-pick"_s, ToastType::warning, 4);
    manager.show(u"Push failed: ! [rejected] main -> main (fetch first)\nhint: Updates were rejected because "
                 u"the remote contains work that you do not have locally."_s,
                 ToastType::error, 5);
    // The same error again on purpose: four calls give three badges, the last of them with a
    // repeat count.
    manager.show(u"Push failed: ! [rejected] main -> main (fetch first)\nhint: Updates were rejected because "
                 u"the remote contains work that you do not have locally."_s,
                 ToastType::error, 5);
    window.resize(560, 300);
    window.show();
    // Lets the badges settle before the pictures are taken; the scheduler is never advanced, so
    // none of the toasts expires.
    animations.advanceBy(400);
    saveLightAndDarkScreenshots(window, u"toasts"_s, QSize(560, 300));
    EXPECT_EQ(overlay.badges().size(), 3);
}

} // namespace
