/*
 * Builds the row of controls over the changes lists and keeps it in step with the view model.
 * Clicks and typed text go to the model, and the model's change signals lead back to small update
 * methods that set the widgets. Those signals report later changes only, so the constructor calls
 * the same methods once to show the starting state. The filter field comes and goes with the
 * search, while the other controls live as long as the header. Discarding first passes through a
 * confirmation question.
 */
#include "Views/Changes/ChangesPaneHeader.h"

#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

// The desktop's red for destructive labels; the same in every theme.
const QColor destructiveRed(0xFF, 0x3B, 0x30);

// The 14-pixel icon size is only a starting value: the two switch segments and Discard All set
// smaller ones after the call.
QToolButton *plainButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    return button;
}

} // namespace

ChangesPaneHeader::ChangesPaneHeader(ChangesPaneViewModel *viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel)
{
    setObjectName(u"changes.header"_s);
    // The button row is item 0 and the divider follows it. The filter field is later inserted at
    // index 1, so anything new put before the divider shifts that place.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    m_filterButton = plainButton(u"changes-header.filter"_s, this);

    m_switch = new QWidget(this);
    m_switch->setObjectName(u"changes-header.display-mode"_s);
    m_switch->setAccessibleName(localized(u"Display Mode"_s));
    auto *switchRow = new QHBoxLayout(m_switch);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    m_listButton = plainButton(u"changes-header.list"_s, m_switch);
    m_treeButton = plainButton(u"changes-header.tree"_s, m_switch);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    for (QToolButton *segment : {m_listButton, m_treeButton}) {
        segment->setCheckable(true);
        segment->setIconSize(QSize(12, 12));
        segment->setFixedSize(26, 20);
        switchRow->addWidget(segment);
    }
    // The button ids are the enum's own values, which lets the click handler below cast an id
    // straight back to a display mode.
    m_modes->addButton(m_listButton, int(ChangesDisplayMode::list));
    m_modes->addButton(m_treeButton, int(ChangesDisplayMode::tree));
    m_listButton->setAccessibleName(localized(u"List"_s));
    m_treeButton->setAccessibleName(localized(u"Tree"_s));

    m_discardAll = plainButton(u"changes-header.discard-all"_s, this);
    m_discardAll->setText(localized(u"Discard All"_s));
    m_discardAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_discardAll->setIconSize(QSize(11, 11));

    row->addWidget(m_filterButton);
    row->addWidget(m_switch);
    row->addStretch(1);
    row->addWidget(m_discardAll);
    m_column->addLayout(row);
    m_column->addWidget(new Divider(this));

    connect(m_filterButton, &QToolButton::clicked, viewModel, &ChangesPaneViewModel::toggleSearch);
    // idClicked comes from clicks and not from setChecked, so updateDisplayMode can check a
    // segment without sending the mode to the model again.
    connect(m_modes, &QButtonGroup::idClicked, viewModel,
            [viewModel](int id) { viewModel->setDisplayMode(ChangesDisplayMode(id)); });
    connect(m_discardAll, &QToolButton::clicked, this, &ChangesPaneHeader::confirmDiscardAll);
    connect(viewModel, &ChangesPaneViewModel::isSearchActiveChanged, this, &ChangesPaneHeader::searchActiveChanged);
    // The field exists only while filtering, hence the null check. Text that is already equal is
    // left alone, because setText would move the cursor to the end while the user types in the
    // middle.
    connect(viewModel, &ChangesPaneViewModel::searchTextChanged, this, [this](const QString &text) {
        if (m_field && m_field->text() != text)
            m_field->setText(text);
    });
    connect(viewModel, &ChangesPaneViewModel::displayModeChanged, this, &ChangesPaneHeader::updateDisplayMode);
    connect(viewModel, &ChangesPaneViewModel::unstagedFilesChanged, this, &ChangesPaneHeader::updateDiscardEnabled);
    connect(viewModel, &ChangesPaneViewModel::stagedFilesChanged, this, &ChangesPaneHeader::updateDiscardEnabled);

    new ThemeObserver(this, [this] { applyTheme(); });
    // This call also ends in applyTheme, which gives the buttons their first icons, so it has to
    // come after all of them are created.
    searchActiveChanged(viewModel->isSearchActive());
    updateDisplayMode();
    updateDiscardEnabled();
}

// Creates the field row when the search opens and deletes it when it closes. A repeated signal
// with the same value matches neither branch, so there is never a second field. The button's name
// tells what the next click will do.
void ChangesPaneHeader::searchActiveChanged(bool active)
{
    m_filterButton->setAccessibleName(active ? localized(u"Hide filter"_s) : localized(u"Filter changes"_s));
    m_filterButton->setToolTip(m_filterButton->accessibleName());
    if (active && !m_fieldRow) {
        m_fieldRow = new QWidget(this);
        auto *fieldLayout = new QHBoxLayout(m_fieldRow);
        fieldLayout->setContentsMargins(8, 0, 8, 6);
        // The field is a child of the row, so deleting the row deletes it too, and both QPointers
        // then read as null.
        m_field = new QLineEdit(m_fieldRow);
        m_field->setObjectName(u"changes-header.filter-field"_s);
        m_field->setPlaceholderText(localized(u"Filter changes..."_s));
        m_field->setClearButtonEnabled(false);
        m_field->setText(m_viewModel->searchText());
        fieldLayout->addWidget(m_field);
        // textEdited reports only the user's edits. With textChanged, each setText from the model
        // would be sent back to it.
        connect(m_field, &QLineEdit::textEdited, m_viewModel, &ChangesPaneViewModel::setSearchText);
        // Above the divider, which stays last.
        m_column->insertWidget(1, m_fieldRow);
    } else if (!active && m_fieldRow) {
        // The next showing starts with a new, empty field.
        delete m_fieldRow;
    }
    // The filter icon is in the accent colour while searching, so it has to be drawn again after
    // each switch.
    applyTheme();
}

// A mode other than tree selects the list button. The group is exclusive, so checking one segment
// unchecks the other.
void ChangesPaneHeader::updateDisplayMode()
{
    QToolButton *current = m_viewModel->displayMode() == ChangesDisplayMode::tree ? m_treeButton : m_listButton;
    current->setChecked(true);
}

void ChangesPaneHeader::updateDiscardEnabled()
{
    // The unfiltered lists: a filter that hides every row still leaves something to discard.
    m_discardAll->setEnabled(!m_viewModel->unstagedFiles().isEmpty() || !m_viewModel->stagedFiles().isEmpty());
}

void ChangesPaneHeader::confirmDiscardAll()
{
    // One question at a time: while the box exists, further clicks do nothing. The QPointer clears
    // itself when the box is destroyed, and the button works again.
    if (m_confirmation)
        return;
    // The answer comes later than this call, so the callback holds a guarded pointer and does
    // nothing if the model is gone by then.
    const QPointer<ChangesPaneViewModel> model(m_viewModel);
    // The files listed as the question opens are the ones it asks about: what shows up while it is
    // open was never asked about.
    const QList<FileChange> listed = m_viewModel->unstagedFiles() + m_viewModel->stagedFiles();
    m_confirmation = openDestructiveAlert(
        this, localized(u"Discard All Changes"_s),
        localized(u"Are you sure you want to discard all changes? This cannot be undone."_s),
        localized(u"Discard All"_s), [model, listed] {
            if (model)
                model->discardAll(listed);
        });
    m_confirmation->setObjectName(u"changes-header.discard-all-confirmation"_s);
}

void ChangesPaneHeader::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    const bool active = m_viewModel && m_viewModel->isSearchActive();
    m_filterButton->setIcon(Symbols::icon(u"text.magnifyingglass"_s, active ? tokens.accent : tokens.fg2, 14));
    m_listButton->setIcon(Symbols::icon(u"list.dash"_s, tokens.fg, 12));
    m_treeButton->setIcon(Symbols::icon(u"tree"_s, tokens.fg, 12));
    m_discardAll->setIcon(Symbols::icon(u"trash.fill"_s, destructiveRed, 11));
    m_discardAll->setFont(textStyleFont(TextStyle::caption));
    QPalette discardColours = m_discardAll->palette();
    // Without a group, setColor sets the colour for every state, the disabled one included. The
    // paler disabled colour must therefore be set after it, or it would be overwritten.
    discardColours.setColor(QPalette::ButtonText, destructiveRed);
    discardColours.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(destructiveRed, 0.4));
    m_discardAll->setPalette(discardColours);
}
