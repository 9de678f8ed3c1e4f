/*
 * Builds a fixed-size modal-style form around a plain text editor and reports the outcome through
 * QDialog's accept and reject. Each text change re-evaluates whether Save is enabled, and the
 * caller reads the result with text(). The dialog paints its own background and the rounded box
 * behind the frameless editor, so a theme change needs both new palettes for the child widgets and
 * a repaint of the dialog.
 */
#include "Views/Rebase/RewordMessageDialog.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Shared by the fill and the outline of the box, which must have the same corners to coincide.
constexpr qreal editorRadius = 3;

} // namespace

RewordMessageDialog::RewordMessageDialog(const QString &text, QWidget *parent)
    : QDialog(parent), m_editor(new QPlainTextEdit(text, this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_save(new TButton(localized(u"Save"_s), TButtonKind::primary, this))
{
    setObjectName(u"rebase-sheet.reword"_s);
    setWindowTitle(localized(u"Edit Commit Message"_s));
    setFixedSize(450, 250);

    auto *title = new QLabel(localized(u"Edit Commit Message"_s), this);
    title->setObjectName(u"rebase-sheet.reword-title"_s);
    title->setFont(textStyleFont(TextStyle::headline));
    m_editor->setObjectName(u"rebase-sheet.reword-text"_s);
    m_editor->setAccessibleName(localized(u"New commit message"_s));
    m_editor->setFont(textStyleFont(TextStyle::body, true));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumHeight(100);
    // Tab moves on to the buttons instead of inserting a tab character, so the form can be used
    // from the keyboard.
    m_editor->setTabChangesFocus(true);
    m_cancel->setAccessibleName(localized(u"Cancel editing message"_s));
    m_save->setObjectName(u"rebase-sheet.reword-save"_s);
    m_save->setAccessibleName(localized(u"Save new message"_s));
    m_save->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(title);
    // Inset by the border, which is painted around the editor.
    auto *frame = new QVBoxLayout;
    frame->setContentsMargins(1, 1, 1, 1);
    frame->addWidget(m_editor, 1);
    column->addLayout(frame, 1);
    column->addLayout(buttons);

    // Trimming serves only this test: a message of spaces and line breaks disables Save, while "
    // a" enables it and keeps its leading space in text().
    const auto updateSave = [this] { m_save->setEnabled(!m_editor->toPlainText().trimmed().isEmpty()); };
    connect(m_editor, &QPlainTextEdit::textChanged, this, updateSave);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The enabled state is checked again here, so that accept() runs only while the message is not
    // blank.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_save->isEnabled())
            accept();
    });
    // The initial text was set before textChanged was connected, so the first state has to be
    // computed by hand; an empty initial message starts with Save disabled.
    updateSave();
    new ThemeObserver(this, [this] { applyTheme(); });
    // Called directly as well, so the first colours do not depend on the observer's callback.
    applyTheme();
    m_editor->setFocus();
}

QString RewordMessageDialog::text() const { return m_editor->toPlainText(); }

void RewordMessageDialog::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    // Starts from the current palette, so the roles not set here keep their colours.
    QPalette colours = m_editor->palette();
    colours.setColor(QPalette::Base, tokens.input);
    colours.setColor(QPalette::Text, tokens.fg);
    m_editor->setPalette(colours);
    // The title is not a member and is found by its object name; this string must match the one
    // set in the constructor, or the title keeps its old colour.
    if (auto *title = findChild<QLabel *>(u"rebase-sheet.reword-title"_s)) {
        QPalette titleColours = title->palette();
        titleColours.setColor(QPalette::WindowText, tokens.fg);
        title->setPalette(titleColours);
    }
    // The panel and the box are drawn from the tokens in paintEvent(), so they change only with a
    // repaint.
    update();
}

void RewordMessageDialog::paintEvent(QPaintEvent *)
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.panel);
    painter.setRenderHint(QPainter::Antialiasing);
    // Grows the editor's rectangle by the 1-pixel margin of its layout. In the 450-pixel-wide
    // dialog the editor starts at x 21 and is 408 wide, so the box starts at 20 and is 410 wide.
    const QRectF box = QRectF(m_editor->geometry()).adjusted(-1, -1, 1, 1);
    QPainterPath shape;
    shape.addRoundedRect(box, editorRadius, editorRadius);
    painter.fillPath(shape, tokens.input);
    ThemePainting::strokeInside(painter, box, editorRadius, tokens.stroke, 1);
}
