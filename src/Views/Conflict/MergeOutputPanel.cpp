/*
 * Builds the output side of the merge editor: a toolbar with title, counter, moves and presets
 * above a list of the composed lines. The moves go to the editor and the presets to the view
 * model, and the panel changes no hunk itself. Their signals come back to updateToolbar(), which
 * reads the conflict count and position from the editor afresh. A second pair of states, list or
 * deletion notice, follows the model's deletion choice.
 */
#include "Views/Conflict/MergeOutputPanel.h"

#include "Models/ThemeFonts.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineListView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

// Leaves the widget's palette alone when the role already has the colour, so running applyTheme()
// again sets nothing anew.
void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    if (palette.color(role) == color)
        return;
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

MergeOutputPanel::MergeOutputPanel(ConflictResolutionView *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(u"merge-editor.output-panel"_s);
    setMinimumHeight(180);
    ConflictResolutionViewModel *model = editor->model();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new QWidget(this);
    toolbar->setAutoFillBackground(true);
    toolbar->setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    m_title = new QLabel(localized(u"Output"_s), toolbar);
    m_counter = new QLabel(toolbar);
    m_counter->setObjectName(u"merge-editor.output-counter"_s);
    const auto button = [&](const QString &text, const QString &name) {
        auto *b = new TButton(text, TButtonKind::secondary, toolbar);
        b->setButtonSize(TButtonSize::small);
        // Without this, a button inside a QDialog could become its default and be pressed by
        // Enter.
        b->setAutoDefault(false);
        b->setObjectName(name);
        return b;
    };
    m_previous = button(localized(u"< Prev"_s), u"merge-editor.prev"_s);
    m_next = button(localized(u"Next >"_s), u"merge-editor.next"_s);
    // Dividers are plain widgets filled with their Window colour. Being in m_dividers is what gets
    // them the stroke colour in applyTheme(), so a new divider has to be appended there too.
    m_presetDivider = new QWidget(toolbar);
    m_presetDivider->setFixedSize(1, 16);
    m_presetDivider->setAutoFillBackground(true);
    m_presetDivider->setBackgroundRole(QPalette::Window);
    m_dividers.append(m_presetDivider);
    struct Preset
    {
        const char16_t *label;
        const char16_t *name;
        // The view model method the button calls with a hunk ID; through it one click handler
        // serves all the presets.
        void (ConflictResolutionViewModel::*apply)(qint64);
    };
    static constexpr Preset presets[] = {
        {u"A only", u"merge-editor.preset.ours-only", &ConflictResolutionViewModel::takeOursOnly},
        {u"B only", u"merge-editor.preset.theirs-only", &ConflictResolutionViewModel::takeTheirsOnly},
        {u"Both", u"merge-editor.preset.both", &ConflictResolutionViewModel::takeBoth},
        {u"Clear", u"merge-editor.preset.clear", &ConflictResolutionViewModel::clearSelection},
    };
    row->addWidget(m_title);
    row->addWidget(m_counter);
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_presetDivider);
    for (const Preset &preset : presets) {
        TButton *b = button(localized(QString::fromUtf16(preset.label)), QString::fromUtf16(preset.name));
        const auto apply = preset.apply;
        connect(b, &QPushButton::clicked, this, [this, model = QPointer(model), apply] {
            if (!m_editor || !model)
                return;
            // The hunk is looked up at the click, not when the button is made, so a preset acts on
            // the conflict that is current by then. Without one the click does nothing.
            if (const std::optional<qint64> id = m_editor->currentConflictHunkID())
                (model->*apply)(*id);
        });
        m_presets.append(b);
        row->addWidget(b);
    }
    connect(m_previous, &QPushButton::clicked, editor, &ConflictResolutionView::goToPreviousConflict);
    connect(m_next, &QPushButton::clicked, editor, &ConflictResolutionView::goToNextConflict);

    m_lineModel = new MergeLineListModel(MergeLineListModel::Side::output, model, this);
    m_list = new MergeLineListView(m_lineModel, this);
    m_list->setObjectName(u"merge-editor.output-list"_s);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setBackgroundRole(QPalette::Window);
    m_dividers.append(divider);
    column->addWidget(toolbar);
    column->addWidget(divider);
    column->addWidget(m_list, 1);
    m_deletedNotice = new QLabel(localized(u"The file will be deleted."_s), this);
    m_deletedNotice->setObjectName(u"merge-editor.output-deleted"_s);
    m_deletedNotice->setAlignment(Qt::AlignCenter);
    m_deletedNotice->setAutoFillBackground(true);
    m_deletedNotice->setBackgroundRole(QPalette::Base);
    column->addWidget(m_deletedNotice, 1);
    // Notice and list share the same stretch and exactly one of them is shown, so the notice takes
    // over the list's space. The lambda can hold the plain model pointer because the model is also
    // the sender: the connection ends with it.
    const auto showDeletion = [this, model] {
        const bool deleting = model->isDeleteModify() && model->deletionChosen();
        m_deletedNotice->setVisible(deleting);
        m_list->setVisible(!deleting);
    };
    connect(model, &ConflictResolutionViewModel::deletionChosenChanged, this, showDeletion);
    // The signal reports only later changes, so the first state is set by hand.
    showDeletion();

    // Both signals are needed: new hunks can change the count while the index stays, and a move
    // changes the index while the hunks stay.
    connect(model, &ConflictResolutionViewModel::hunksChanged, this, &MergeOutputPanel::updateToolbar);
    connect(editor, &ConflictResolutionView::currentConflictIndexChanged, this, &MergeOutputPanel::updateToolbar);
    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateToolbar();
}

void MergeOutputPanel::updateToolbar()
{
    if (!m_editor)
        return;
    const int count = int(m_editor->conflictHunkIndices().size());
    const int current = m_editor->currentConflictIndex();
    m_counter->setVisible(count > 0);
    m_counter->setText(m_editor->counterText());
    // With three conflicts, index 0 allows only Next, 1 allows both and 2 only Prev, as 2 < 2
    // fails. With no conflicts, index 0 or -1 turns both off.
    m_previous->setEnabled(current > 0);
    m_next->setEnabled(current < count - 1);
    const bool hasCurrent = m_editor->currentConflictHunkID().has_value();
    for (TButton *preset : std::as_const(m_presets))
        preset->setVisible(hasCurrent);
}

void MergeOutputPanel::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    QFont title = ThemePainting::themeFont(this, &ThemeFonts::caption);
    m_counter->setFont(title);
    setColor(m_counter, QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    // The counter has its own copy of the font by now, so only the title and the deletion notice
    // turn bold.
    title.setBold(true);
    m_title->setFont(title);
    m_deletedNotice->setFont(title);
    for (QWidget *divider : std::as_const(m_dividers))
        setColor(divider, QPalette::Window, tokens.stroke);
    // The system accent colour: the palette's highlight.
    m_list->setAccent(palette().color(QPalette::Highlight), false);
}
