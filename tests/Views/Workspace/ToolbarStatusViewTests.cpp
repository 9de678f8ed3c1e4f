/*
 * Shows a real status view under a test theme and checks which of its parts are visible, what they
 * say and which signals they send. An activity message takes the place of the ahead and behind
 * counts, and a cancel button can stand beside it, for the shown operation, for earlier ones still
 * running, or for both. Tables of cases cover single states, while the single tests change one
 * view step by step and check it after each change. The theme is attached before the widget is
 * shown, and the screenshot tests only save pictures, with no expectations of their own.
 */
#include "Views/Workspace/ToolbarStatusView.h"

#include "Models/ColorContrast.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct StatusCase
{
    const char *name;
    // No value means no activity, while an empty string still counts as a message and hides the
    // counts.
    std::optional<QString> message;
    int ahead;
    int behind;
    // What shows: the activity row, the ahead group, the behind group.
    bool showsMessage;
    bool showsAhead;
    bool showsBehind;
};

class ToolbarStatusViewCases : public testing::TestWithParam<StatusCase>
{
protected:
    // A fixture member outlives the locals of the test body, so the engine is still there when the
    // view is destroyed.
    TestThemeEngine theme;
};

TEST_P(ToolbarStatusViewCases, ShowsTheMessageElseTheCountsElseNothing)
{
    const StatusCase &c = GetParam();
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    view.setActivityMessage(c.message);
    view.setCounts(c.ahead, c.behind);
    view.resize(400, 22);
    // isVisible() is true only once the top-level widget is shown, so without this each row
    // expecting a visible part would fail.
    view.show();

    EXPECT_EQ(view.messageRow()->isVisible(), c.showsMessage);
    EXPECT_EQ(view.spinner()->isVisible(), c.showsMessage);
    EXPECT_EQ(view.aheadGroup()->isVisible(), c.showsAhead);
    EXPECT_EQ(view.behindGroup()->isVisible(), c.showsBehind);
    // The row holding both groups goes away only when neither has something to show.
    EXPECT_EQ(view.countsRow()->isVisible(), c.showsAhead || c.showsBehind);
    if (c.showsMessage) {
        EXPECT_EQ(view.messageLabel()->text(), *c.message);
    }
    if (c.showsAhead) {
        EXPECT_EQ(view.aheadLabel()->text(), QString::number(c.ahead));
    }
    if (c.showsBehind) {
        EXPECT_EQ(view.behindLabel()->text(), QString::number(c.behind));
    }
    // Order is compared only when both groups show, as a layout does not place a hidden widget.
    if (c.showsAhead && c.showsBehind) {
        EXPECT_LT(view.aheadGroup()->x(), view.behindGroup()->x());
    }
    // Holds for each row of the table, even the one where nothing is shown.
    EXPECT_GE(view.minimumSizeHint().width(), ToolbarStatusView::minimumItemWidth);
}

// Zero and negative counts show no group, so -1 ahead looks the same as 0. In "emptyMessageCounts"
// the 2 and 5 stay hidden because a message is present, though it has no text. The names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarStatusViewCases,
    testing::Values(StatusCase{"messageHidesCounts", u"Fetching origin…"_s, 3, 0, true, false, false},
                    StatusCase{"emptyMessageCounts", u""_s, 2, 5, true, false, false},
                    StatusCase{"behindOnly", std::nullopt, 0, 3, false, false, true},
                    StatusCase{"aheadOnly", std::nullopt, 2, 0, false, true, false},
                    StatusCase{"aheadFirst", std::nullopt, 2, 5, false, true, true},
                    StatusCase{"nothing", std::nullopt, 0, 0, false, false, false},
                    StatusCase{"negative", std::nullopt, -1, 0, false, false, false}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

// The view keeps its counts while a message covers them: 1 and 4 are set once, before the message,
// and their groups return when it is cleared.
TEST(ToolbarStatusView, TheCountsComeBackWhenTheMessageEnds)
{
    TestThemeEngine theme;
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    view.setCounts(1, 4);
    view.setActivityMessage(u"Pushing…"_s);
    view.show();
    // Stops here if the counts were never hidden, since their showing later would then prove
    // nothing.
    ASSERT_FALSE(view.countsRow()->isVisible());
    view.setActivityMessage(std::nullopt);
    EXPECT_FALSE(view.messageRow()->isVisible());
    EXPECT_TRUE(view.aheadGroup()->isVisible());
    EXPECT_TRUE(view.behindGroup()->isVisible());
}

TEST(ToolbarStatusView, ALongMessageStaysOnOneElidedLine)
{
    TestThemeEngine theme;
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    const QString message = u"Rebasing feature/very-long-branch-name onto origin/main, step 14 of 92"_s;
    view.setActivityMessage(message);
    view.resize(160, 22);
    view.show();
    // Lets pending layout and resize events run, so that the text read next was cut for the
    // label's final width.
    QCoreApplication::processEvents();
    // The label holds the shortened text itself, so the full message has to be read from the
    // tooltip.
    const QString shown = view.messageLabel()->text();
    EXPECT_NE(shown, message);
    EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'\n'));
    EXPECT_EQ(view.messageLabel()->toolTip(), message);
    // Measured in the label's own font: the text must fit with its ellipsis, or the label would
    // clip it.
    EXPECT_LE(view.messageLabel()->fontMetrics().horizontalAdvance(shown), view.messageLabel()->width());
}

struct CancelCase
{
    const char *name;
    std::optional<QString> message;
    bool cancellable;
    bool showsButton;
};

class ToolbarStatusCancel : public testing::TestWithParam<CancelCase>
{
protected:
    TestThemeEngine theme;
};

TEST_P(ToolbarStatusCancel, TheButtonShowsOnlyBesideAMessageThatCanBeCancelled)
{
    const CancelCase &c = GetParam();
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    view.setActivityMessage(c.message);
    view.setCancellable(c.cancellable);
    view.resize(400, 22);
    view.show();
    // Created just before the click, so the count starts at zero; the click is delivered at once
    // and needs no event loop.
    QSignalSpy requests(&view, &ToolbarStatusView::cancelRequested);

    EXPECT_EQ(view.cancelButton()->isVisible(), c.showsButton);
    if (c.showsButton) {
        EXPECT_EQ(view.cancelButton()->accessibleName(), u"Cancel"_s);
        EXPECT_GT(view.cancelButton()->x(), view.messageLabel()->x());
        QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(requests.size(), 1);
    }
}

// Each condition is also tried alone: a message that cannot be cancelled, and the cancellable flag
// with no message. Neither shows the button.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarStatusCancel,
    testing::Values(CancelCase{"cancellableMessage", u"Fetching from origin…"_s, true, true},
                    CancelCase{"plainMessage", u"Committing…"_s, false, false},
                    CancelCase{"noMessage", std::nullopt, true, false}),
    [](const testing::TestParamInfo<CancelCase> &info) { return std::string(info.param.name); });

// A later action's message shows while an earlier remote operation still runs: the button stays,
// and offers to stop that operation by its message (and the shown one, when it can be stopped).
TEST(ToolbarStatusView, TheCancelOfAnEarlierOperationStaysBesideALaterMessage)
{
    TestThemeEngine theme;
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    view.setActivityMessage(u"Committing…"_s);
    view.resize(400, 30);
    view.show();
    // setCancellable() has not been called, so a message offers no cancel by default.
    EXPECT_FALSE(view.cancelButton()->isVisible());

    const QUuid pull = QUuid::createUuid();
    const QUuid push = QUuid::createUuid();
    view.setOtherCancels({{pull, u"Pulling from origin…"_s}, {push, u"Pushing…"_s}});
    EXPECT_TRUE(view.cancelButton()->isVisible());
    QStringList texts;
    for (const QAction *choice : view.cancelChoices())
        texts.append(choice->text());
    EXPECT_EQ(texts, (QStringList{u"Cancel “Pulling from origin…”"_s, u"Cancel “Pushing…”"_s}));
    QSignalSpy others(&view, &ToolbarStatusView::otherCancelRequested);
    QSignalSpy shown(&view, &ToolbarStatusView::cancelRequested);
    // Index 1 is the push, as the choices keep the order they were given in. Its signal must carry
    // that operation's id, and the shown message's own signal must stay silent.
    view.cancelChoices().at(1)->trigger();
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others.front().front().toUuid(), push);
    EXPECT_EQ(shown.size(), 0);

    // A shown message that can be stopped comes first.
    view.setActivityMessage(u"Fetching from upstream…"_s);
    view.setCancellable(true);
    // The shown message's choice is added to the two earlier operations, which makes three.
    ASSERT_EQ(view.cancelChoices().size(), 3);
    EXPECT_EQ(view.cancelChoices().front()->text(), u"Cancel “Fetching from upstream…”"_s);
    view.cancelChoices().front()->trigger();
    EXPECT_EQ(shown.size(), 1);

    // None left: a click stops the shown one at once again.
    view.setOtherCancels({});
    // The list is empty although the shown message can still be cancelled; the click then raises
    // the count from 1 to 2.
    EXPECT_TRUE(view.cancelChoices().isEmpty());
    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 2);
}

// The cancel button of a fetch, pull or push is a comfortable pointer target, and its symbol
// stands out from the window as a control must, in the dark set of every catalogue theme.
TEST(ToolbarStatusView, TheCancelButtonIsAComfortableTargetReadableInEveryDarkTheme)
{
    TestThemeEngine theme;
    ToolbarStatusView view([] { return true; });
    WindowTheme::attach(&view, &theme.engine());
    view.setActivityMessage(u"Fetching from origin…"_s);
    view.setCancellable(true);
    view.resize(400, 30);
    view.show();
    EXPECT_GE(view.cancelButton()->width(), 24);
    EXPECT_GE(view.cancelButton()->height(), 24);
    EXPECT_GE(view.cancelButton()->iconSize().width(), 14);

    for (const TovikTheme &each : TovikTheme::catalogue()) {
        theme->preview(each);
        setScheme(view, ColorScheme::dark);
        // Read again for each theme, because the symbol's colour has to follow the theme just
        // previewed.
        const QImage symbol = view.cancelButton()->icon().pixmap(view.cancelButton()->iconSize()).toImage();
        // The most opaque pixel holds the symbol's own colour, without the blending of its edges.
        QColor colour(Qt::transparent);
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor pixel = symbol.pixelColor(x, y);
                // Starting from transparent, a blank icon would leave the colour transparent; laid
                // over the window it would equal the window and fail the contrast check.
                if (pixel.alpha() > colour.alpha())
                    colour = pixel;
            }
        }
        const QColor window = theme->tokens(ColorScheme::dark).window;
        EXPECT_GE(ColorContrast::ratio(ColorContrast::over(colour, window), window), ColorContrast::largeText)
            << each.name.toStdString();
    }
    // Taken after the loop, so it shows the last theme of the catalogue.
    saveScreenshot(view, u"toolbar-status-cancel-dark"_s);
}

// The item as it sits in the toolbar: leading-aligned in a wider area.
TEST(ToolbarStatusView, Screenshot)
{
    TestThemeEngine theme;
    // The elements of the list must share one tuple type, so the missing message is written as an
    // empty optional<QString> and not as nullopt.
    for (const auto &[name, message, ahead, behind, cancellable] :
         {std::tuple{u"message"_s, std::optional<QString>(u"Fetching origin…"_s), 0, 0, false},
          std::tuple{u"cancellable"_s, std::optional<QString>(u"Fetching from origin…"_s), 0, 0, true},
          std::tuple{u"counts"_s, std::optional<QString>(), 2, 5, false}}) {
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        row->setContentsMargins(8, 2, 8, 2);
        WindowTheme::attach(&host, &theme.engine());
        // The host owns the view and the layout, and both go with it at the end of each round.
        auto *view = new ToolbarStatusView([] { return true; }, &host);
        view->setActivityMessage(message);
        view->setCancellable(cancellable);
        view->setCounts(ahead, behind);
        row->addWidget(view);
        // Takes up the spare width, so the view is not stretched across the host.
        row->addStretch(1);
        saveLightAndDarkScreenshots(host, u"toolbar-status-"_s + name, QSize(260, 30));
    }
}

} // namespace

// A later message with an earlier operation's cancel beside it.
TEST(ToolbarStatusView, ScreenshotOfAnEarlierOperationsCancel)
{
    TestThemeEngine theme;
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(8, 2, 8, 2);
    WindowTheme::attach(&host, &theme.engine());
    auto *view = new ToolbarStatusView([] { return true; }, &host);
    view->setActivityMessage(u"Committing…"_s);
    // The shown message is not cancellable, so the button in the picture comes from this entry
    // alone.
    view->setOtherCancels({{QUuid::createUuid(), u"Pulling from origin…"_s}});
    row->addWidget(view);
    row->addStretch(1);
    saveLightAndDarkScreenshots(host, u"toolbar-status-earlier-cancel"_s, QSize(260, 30));
}
