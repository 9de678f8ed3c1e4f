/*
 * Builds the light and dark palettes for the standard widgets. Each builder first gives its roles
 * one colour in all groups and then overwrites some of them for Disabled alone. That order
 * matters: calling setAllGroups for a role after its disabled colour is set would wipe that colour
 * out. The builders share no state and make a new palette on each call, and forScheme chooses
 * between them.
 */
#include "Models/AppearancePalettes.h"

namespace {

// QPalette holds a separate colour per group, so the role is written three times. Disabled is
// included, which means a role without a later override looks the same on disabled widgets.
void setAllGroups(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, color);
}

} // namespace

namespace AppearancePalettes {

QPalette light()
{
    // The values of Fusion's standard palette, so the palette is the same with or without a style.
    QPalette palette;
    // Shared by Window and Button, and below by the disabled Base, so a disabled input field takes
    // on the window's grey.
    const QColor window(0xef, 0xef, 0xef);
    setAllGroups(palette, QPalette::Window, window);
    setAllGroups(palette, QPalette::Button, window);
    setAllGroups(palette, QPalette::WindowText, Qt::black);
    setAllGroups(palette, QPalette::Text, Qt::black);
    setAllGroups(palette, QPalette::ButtonText, Qt::black);
    setAllGroups(palette, QPalette::Base, Qt::white);
    setAllGroups(palette, QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    setAllGroups(palette, QPalette::Light, Qt::white);
    setAllGroups(palette, QPalette::Midlight, QColor(0xca, 0xca, 0xca));
    setAllGroups(palette, QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    setAllGroups(palette, QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    setAllGroups(palette, QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    setAllGroups(palette, QPalette::BrightText, Qt::white);
    setAllGroups(palette, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    setAllGroups(palette, QPalette::HighlightedText, Qt::white);
    setAllGroups(palette, QPalette::Link, QColor(0x00, 0x00, 0xff));
    setAllGroups(palette, QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
    setAllGroups(palette, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    setAllGroups(palette, QPalette::ToolTipText, Qt::black);
    // The fourth number is alpha: 0x80 is 128 of 255, so placeholder text is black at about half
    // opacity and looks fainter than real text.
    setAllGroups(palette, QPalette::PlaceholderText, QColor(0, 0, 0, 0x80));
    setAllGroups(palette, QPalette::NoRole, Qt::black);

    // From here on only Disabled changes: Text, for instance, turns from black to 0xbe grey there
    // and stays black in Active and Inactive.
    const QColor disabledText(0xbe, 0xbe, 0xbe);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Dark, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0xb1, 0xb1, 0xb1));
    // A disabled selection loses its blue; its text stays white, as HighlightedText has no
    // disabled override here.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
}

QPalette dark()
{
    QPalette palette;
    const QColor window(0x33, 0x33, 0x35);
    const QColor text(0xe8, 0xe8, 0xea);
    setAllGroups(palette, QPalette::Window, window);
    setAllGroups(palette, QPalette::Button, QColor(0x3b, 0x3b, 0x3e));
    setAllGroups(palette, QPalette::WindowText, text);
    setAllGroups(palette, QPalette::Text, text);
    setAllGroups(palette, QPalette::ButtonText, text);
    // Base is darker than the window and AlternateBase lies between them (0x26, 0x2e, 0x33 in
    // red), so alternate rows stay distinct from both.
    setAllGroups(palette, QPalette::Base, QColor(0x26, 0x26, 0x28));
    setAllGroups(palette, QPalette::AlternateBase, QColor(0x2e, 0x2e, 0x31));
    // The shading roles must keep falling in brightness around Button for bevels to look right:
    // Light 0x55, Midlight 0x46, Button 0x3b, Mid 0x2a, Dark 0x1e, Shadow 0x10.
    setAllGroups(palette, QPalette::Light, QColor(0x55, 0x55, 0x59));
    setAllGroups(palette, QPalette::Midlight, QColor(0x46, 0x46, 0x4a));
    setAllGroups(palette, QPalette::Mid, QColor(0x2a, 0x2a, 0x2c));
    setAllGroups(palette, QPalette::Dark, QColor(0x1e, 0x1e, 0x20));
    setAllGroups(palette, QPalette::Shadow, QColor(0x10, 0x10, 0x12));
    setAllGroups(palette, QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    setAllGroups(palette, QPalette::Highlight, QColor(0x2f, 0x7f, 0xc1));
    setAllGroups(palette, QPalette::HighlightedText, Qt::white);
    setAllGroups(palette, QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    setAllGroups(palette, QPalette::LinkVisited, QColor(0xc5, 0x8c, 0xff));
    setAllGroups(palette, QPalette::ToolTipBase, QColor(0x3c, 0x3c, 0x40));
    setAllGroups(palette, QPalette::ToolTipText, text);
    // The same colour as text, at about half opacity; change the two together.
    setAllGroups(palette, QPalette::PlaceholderText, QColor(0xe8, 0xe8, 0xea, 0x80));
    setAllGroups(palette, QPalette::NoRole, Qt::black);

    const QColor disabledText(0x7a, 0x7a, 0x7e);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4e));
    // Unlike in light(), selected text is dimmed too, as it would otherwise stay white on the
    // disabled highlight.
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(0x9a, 0x9a, 0x9e));
    return palette;
}

// Any scheme other than dark gets the light palette.
QPalette forScheme(ColorScheme scheme) { return scheme == ColorScheme::dark ? dark() : light(); }

} // namespace AppearancePalettes
