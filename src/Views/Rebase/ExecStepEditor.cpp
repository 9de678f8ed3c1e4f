/*
 * Shows one exec step as a row that writes each typed change into the model and displays the
 * model's verdict on it. Text travels two ways: typing reaches the model through textEdited, and
 * setCommand() puts a command into the field without sending it back. Both ways end in
 * markValidity(), which sets the field's border and its tooltip together. The step is held by its
 * id, not by its row, so entries may be reordered while the editor is open.
 */
#include "Views/Rebase/ExecStepEditor.h"

#include "Services/LocalizationManager.h"
#include "ViewModels/RebaseEntriesModel.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/TovikTextFieldStyle.h"
#include "Views/Rebase/RebaseRowDelegate.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The themed field, with a border in the deletion colour while its command cannot run.
class CommandField : public TovikTextField
{
public:
    explicit CommandField(QWidget *parent) : TovikTextField(parent) {}

    void setInvalid(bool invalid)
    {
        if (invalid == m_invalid)
            return;
        m_invalid = invalid;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The field paints itself first, so that the border lies on top of it.
        TovikTextField::paintEvent(event);
        if (!m_invalid)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is read at each paint, so none is stored here that a theme change would make
        // stale.
        ThemePainting::strokeInside(painter, rect(), TovikTextFieldStyle::cornerRadius,
                                    ThemePainting::tokensOf(this).del, 1);
    }

private:
    bool m_invalid = false;
};

} // namespace

// The field is created as a CommandField although the member has its base type; markValidity()
// casts it back and depends on this.
ExecStepEditor::ExecStepEditor(RebaseEntriesModel *model, const QUuid &id, QWidget *parent)
    : QWidget(parent), m_model(model), m_id(id), m_word(new QLabel(u"exec"_s, this)),
      m_field(new CommandField(this)), m_remove(new QToolButton(this))
{
    setObjectName(u"rebase-sheet.exec-row"_s);
    m_word->setFont(textStyleFont(TextStyle::caption, true));
    m_word->setFixedWidth(RebaseRowDelegate::actionWidth);
    // Inside a list's viewport a label would take the view's text role.
    m_word->setForegroundRole(QPalette::WindowText);
    m_field->setObjectName(u"rebase-sheet.exec-command"_s);
    m_field->setPlaceholderText(localized(u"Command"_s));
    m_field->setAccessibleName(localized(u"Shell command"_s));
    m_field->setFont(textStyleFont(TextStyle::caption, true));
    m_remove->setObjectName(u"rebase-sheet.exec-remove"_s);
    m_remove->setAutoRaise(true);
    m_remove->setAccessibleName(localized(u"Remove exec step"_s));
    m_remove->setIconSize(QSize(14, 14));
    m_remove->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(RebaseRowDelegate::paddingX, 2, RebaseRowDelegate::paddingX, 2);
    row->setSpacing(RebaseRowDelegate::spacing);
    row->addWidget(m_word, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);

    // textEdited comes from the user's edits alone, not from setText(), so setCommand() cannot
    // loop back into the model.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_model)
            m_model->setExecCommand(m_model->rowOf(m_id), text);
        markValidity();
    });
    connect(m_remove, &QToolButton::clicked, this, [this] {
        // Removing the row destroys this editor: nothing of it is touched afterwards.
        if (m_model)
            m_model->removeEntries(m_id);
    });
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    markValidity();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

void ExecStepEditor::setCommand(const QString &command)
{
    // setText() puts the cursor at the end and clears the undo history, even when the text is
    // equal.
    if (m_field->text() != command)
        m_field->setText(command);
    markValidity();
}

void ExecStepEditor::markValidity()
{
    const bool runnable = RebaseEntriesModel::isRunnableExecCommand(m_field->text());
    static_cast<CommandField *>(m_field)->setInvalid(!runnable);
    // An empty tooltip takes away the one left by a command that could not run.
    m_field->setToolTip(runnable ? QString() : localized(u"Exec command must be one line"_s));
}

void ExecStepEditor::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QPalette colours = m_word->palette();
    // The role must match the one the constructor gave the label, or the colour has no effect.
    colours.setColor(QPalette::WindowText, tokens.fg3);
    m_word->setPalette(colours);
    // The colour is drawn into the icon, so a theme change needs a new icon.
    m_remove->setIcon(Symbols::icon(u"xmark.circle.fill"_s, tokens.fg3, 14));
    update();
}
