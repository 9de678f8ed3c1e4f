/*
 * A line edit that paints its own rounded box and leaves text, cursor and selection to QLineEdit.
 * applyTheme turns the theme's tokens into palette colours, once at construction and again
 * whenever the observer calls it. paintEvent reads the tokens afresh for the box and border, so
 * both paths have to follow the same theme.
 */
#include "Views/DesignSystem/TovikTextField.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextFieldStyle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace ThemePainting;

TovikTextField::TovikTextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(TovikTextFieldStyle::padding);
    setFont(designFont(TovikTextFieldStyle::fontSize));
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
}

void TovikTextField::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    // The line edit draws only text, cursor and selection; the box is painted below it.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Text, tokens.fg);
        colours.setColor(group, QPalette::PlaceholderText, tokens.fg3);
        colours.setColor(group, QPalette::Base, Qt::transparent);
    }
    colours.setColor(QPalette::Disabled, QPalette::Text, withOpacity(tokens.fg, 0.45));
    colours.setColor(QPalette::Disabled, QPalette::PlaceholderText, withOpacity(tokens.fg3, 0.45));
    // The base must be transparent in the disabled group too, or QLineEdit could fill over the box
    // painted beneath it.
    colours.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    setPalette(colours);
    update();
}

void TovikTextField::paintEvent(QPaintEvent *event)
{
    {
        const ThemeTokens &tokens = tokensOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), TovikTextFieldStyle::cornerRadius, TovikTextFieldStyle::cornerRadius);
        painter.fillPath(box, tokens.input);
        const auto border = TovikTextFieldStyle::border(tokens, hasFocus());
        strokeInside(painter, rect(), TovikTextFieldStyle::cornerRadius, border.color, border.width);
    }
    QLineEdit::paintEvent(event);
}

void TovikTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The border's colour and width depend on hasFocus, so the whole field is repainted when focus
    // changes.
    update();
}

void TovikTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
}
