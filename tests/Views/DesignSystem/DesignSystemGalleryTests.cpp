/*
 * Lays out buttons, banners, text fields and an empty state in one themed window and saves
 * pictures of it in light and dark. The theme engine is attached to the surface before any control
 * is added, and the controls then sit as children in a single column. The window is shown, made
 * active and given a focused field before the pictures are taken, because the focused look depends
 * on all three. Apart from that final focus, nothing is asserted about the appearance, so the
 * pictures have to be looked at.
 */
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TEmptyState.h"
#include "Views/DesignSystem/TInlineBanner.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/DesignSystem/TovikTextField.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window surface every themed screen sits on.
class Surface : public QWidget
{
public:
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Tokens are looked up on each paint instead of being kept in a member, so a repaint uses
        // whatever applies to the widget at that moment.
        painter.fillRect(rect(), ThemePainting::tokensOf(this).window);
    }
};

QString kindName(TButtonKind kind)
{
    switch (kind) {
    case TButtonKind::primary:
        return u"primary"_s;
    case TButtonKind::secondary:
        return u"secondary"_s;
    case TButtonKind::ghost:
        return u"ghost"_s;
    case TButtonKind::destructive:
        return u"destructive"_s;
    }
    // Reached only by a value outside the four enumerators. Having no default case lets the
    // compiler warn when a new kind lacks a name.
    return {};
}

// Every control of the design system in its states, in Dala's palettes, for review by eye.
TEST(DesignSystemGallery, RendersEveryControlLightAndDark)
{
    // Declared before the surface, so it is destroyed after it and the engine outlives the window
    // attached to it.
    TestThemeEngine theme;
    Surface surface;
    WindowTheme::attach(&surface, &theme.engine());
    auto *column = new QVBoxLayout(&surface);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *buttons = new QGridLayout;
    buttons->setHorizontalSpacing(12);
    buttons->setVerticalSpacing(10);
    const QStringList states{u"normal"_s, u"pressed"_s, u"disabled"_s, u"loading"_s};
    // Rows count kind and size together: 0 is primary regular, 1 primary small, 2 secondary
    // regular, and so on to 7, destructive small.
    int row = 0;
    for (const TButtonKind kind :
         {TButtonKind::primary, TButtonKind::secondary, TButtonKind::ghost, TButtonKind::destructive}) {
        for (const TButtonSize size : {TButtonSize::regular, TButtonSize::small}) {
            auto *label = new TButton(kindName(kind) + (size == TButtonSize::small ? u" small"_s : QString()),
                                      TButtonKind::ghost, &surface);
            // A disabled ghost button serves as the row's caption, so it can take neither clicks
            // nor focus.
            label->setEnabled(false);
            buttons->addWidget(label, row, 0, Qt::AlignLeft);
            for (int state = 0; state < states.size(); ++state) {
                auto *button = new TButton(states.at(state), kind, &surface);
                button->setButtonSize(size);
                if (row == 0 && state == 0)
                    button->setKbdHint(u"Ctrl+Return"_s);
                // Row 2 is secondary regular. Its empty hint should leave the button looking like
                // one without a hint, in contrast to the filled hint in row 0.
                if (row == 2 && state == 0)
                    button->setKbdHint(QString());
                button->setDown(state == 1);
                // The loading button stays enabled, so the last column shows the spinner without
                // the disabled state mixed in.
                button->setEnabled(state != 2);
                button->setLoading(state == 3);
                buttons->addWidget(button, row, state + 1, Qt::AlignLeft);
            }
            ++row;
        }
    }
    column->addLayout(buttons);

    column->addWidget(new TInlineBanner(TBannerKind::info, u"A new version of git is available"_s, std::nullopt, &surface));
    column->addWidget(new TInlineBanner(TBannerKind::warn, u"Disk almost full"_s,
                                        u"312 MB left on /home; a clone of this size needs about 1.4 GB"_s,
                                        &surface));
    column->addWidget(new TInlineBanner(TBannerKind::error, u"Push rejected"_s,
                                        u"! [rejected] main -> main (fetch first)"_s, &surface));
    column->addWidget(new TInlineBanner(TBannerKind::success, u"Rebase finished"_s, std::nullopt, &surface));

    auto *fields = new QHBoxLayout;
    auto *focused = new TovikTextField(&surface);
    focused->setText(u"feature/gallery"_s);
    auto *plain = new TovikTextField(&surface);
    plain->setPlaceholderText(u"Branch name"_s);
    fields->addWidget(focused);
    fields->addWidget(plain);
    column->addLayout(fields);

    column->addWidget(new TEmptyState(u"No stashes"_s,
                                      u"Stashed changes appear here. Stash your work in progress to switch branches "
                                      u"with a clean tree."_s,
                                      new TButton(u"Stash Changes"_s, TButtonKind::primary),
                                      &surface));

    // Keep this equal to the size passed with the screenshots below.
    surface.resize(760, 1060);
    surface.show();
    // A widget reports focus only while its window is the active one, so this has to come before
    // the focus request and the final check.
    QApplication::setActiveWindow(&surface);
    focused->setFocus(Qt::TabFocusReason);
    saveLightAndDarkScreenshots(surface, u"design-system-gallery"_s, QSize(760, 1060));
    // Checked after the pictures, so a field that lost its focus while they were taken fails the
    // test.
    EXPECT_TRUE(focused->hasFocus());
}

} // namespace
