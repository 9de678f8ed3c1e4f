/*
 * Builds one side of a merge as a column: a header naming the commit, the list of lines, and a
 * footer with the take-all button. The panel holds no choices itself: a toggled line and the
 * take-all button call straight into the view model, picking the ours or theirs method by the side
 * fixed at construction. What comes back from the model here is sidesChanged, which rewrites the
 * subtitle. Colours and fonts are set apart from the layout, in applyTheme(), which runs once at
 * the end of construction and again from the theme observer.
 */
#include "Views/Conflict/MergeSidePanel.h"

#include "Models/CommitRow.h"
#include "Models/ThemeFonts.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "ViewModels/ConflictWording.h"
#include "Views/Conflict/MergeLineDelegate.h"
#include "Views/Conflict/MergeLineListView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

// setPalette() makes Qt send a palette change event, so a colour that is already in place returns
// early and a repeated theme pass causes no further events.
void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    if (palette.color(role) == color)
        return;
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

MergeSidePanel::MergeSidePanel(bool isTheirs, ConflictResolutionViewModel *model, QWidget *parent)
    : QWidget(parent), m_isTheirs(isTheirs)
{
    setObjectName(isTheirs ? u"merge-editor.theirs-panel"_s : u"merge-editor.ours-panel"_s);
    setMinimumWidth(260);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Window);
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(10, 6, 10, 6);
    headerColumn->setSpacing(2);
    m_title = new QLabel(localized(isTheirs ? u"B · THEIRS"_s : u"A · OURS"_s), m_header);
    m_subtitle = new QLabel(subtitle(isTheirs, model->sides()), m_header);
    m_title->setObjectName(isTheirs ? u"merge-editor.theirs-title"_s : u"merge-editor.ours-title"_s);
    m_subtitle->setObjectName(isTheirs ? u"merge-editor.theirs-subtitle"_s : u"merge-editor.ours-subtitle"_s);
    // QLabel guesses the text format by default. Plain text shows a branch name that contains
    // angle brackets as it is written.
    for (QLabel *label : {m_title, m_subtitle})
        label->setTextFormat(Qt::PlainText);
    headerColumn->addWidget(m_title);
    headerColumn->addWidget(m_subtitle);

    // The sides are named once the load has read which commits they come from.
    connect(model, &ConflictResolutionViewModel::sidesChanged, this,
            [this, model] { m_subtitle->setText(subtitle(m_isTheirs, model->sides())); });

    m_lineModel = new MergeLineListModel(isTheirs ? MergeLineListModel::Side::theirs : MergeLineListModel::Side::ours,
                                         model, this);
    m_list = new MergeLineListView(m_lineModel, this);
    m_list->setObjectName(isTheirs ? u"merge-editor.theirs-list"_s : u"merge-editor.ours-list"_s);
    // The toggle callback is a plain function, not a signal connection, so Qt doesn't drop it when
    // the model is destroyed. The QPointer becomes null then and the callback does nothing.
    QPointer<ConflictResolutionViewModel> guarded(model);
    m_list->delegate()->setOnToggle([guarded, isTheirs](qint64 hunkID, qint64 line) {
        if (!guarded)
            return;
        if (isTheirs)
            guarded->toggleTheirs(hunkID, line);
        else
            guarded->toggleOurs(hunkID, line);
    });

    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 6, 10, 6);
    m_takeAll = new TButton(localized(isTheirs ? u"Take all B"_s : u"Take all A"_s), TButtonKind::secondary, footer);
    m_takeAll->setButtonSize(TButtonSize::small);
    // Inside a dialog, an auto-default button with the focus would be pressed by Return.
    m_takeAll->setAutoDefault(false);
    m_takeAll->setObjectName(isTheirs ? u"merge-editor.take-all-theirs"_s : u"merge-editor.take-all-ours"_s);
    footerRow->addWidget(m_takeAll);
    footerRow->addStretch(1);
    // The model is the context object, so Qt removes this connection when the model is destroyed
    // and the raw pointer in the lambda isn't used after that.
    connect(m_takeAll, &QPushButton::clicked, model, [model, isTheirs] {
        if (isTheirs)
            model->applyAllTheirs();
        else
            model->applyAllOurs();
    });

    // Each call makes a new one-pixel line and records it in m_dividers, where applyTheme() finds
    // it to set its colour. A plain widget paints its Window colour only with auto-fill on.
    const auto divider = [this] {
        auto *line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        line->setBackgroundRole(QPalette::Window);
        m_dividers.append(line);
        return line;
    };
    column->addWidget(m_header);
    column->addWidget(divider());
    column->addWidget(m_list, 1);
    // A side without a version of the file says why instead of showing lines: it deleted the
    // file, or only the other side has it. Its take-all button chooses having no file.
    if (const std::optional<QString> note = ConflictWording::sideWithoutFile(model->conflict().conflictType, isTheirs)) {
        m_noFileNotice = new QLabel(*note, this);
        m_noFileNotice->setObjectName(isTheirs ? u"merge-editor.theirs-no-file"_s : u"merge-editor.ours-no-file"_s);
        m_noFileNotice->setAlignment(Qt::AlignCenter);
        m_noFileNotice->setWordWrap(true);
        m_noFileNotice->setAutoFillBackground(true);
        // The list is hidden rather than left out, because list() and lineModel() must stay usable
        // for MergePanelsView and applyTheme() reads the list's palette. The notice takes over its
        // stretch of 1.
        m_list->hide();
        column->addWidget(m_noFileNotice, 1);
    }
    column->addWidget(divider());
    column->addWidget(footer);

    new ThemeObserver(this, [this] { applyTheme(); });
    // The first pass needs the labels, the list, both dividers and the notice, if there is one, so
    // it comes after all of them are made.
    applyTheme();
}

// An absent or empty commit gives the bare side name, whatever the operation. Otherwise the side
// is looked at first and the operation second: in a cherry-pick whose theirs commit shortens to
// def5678, their side reads "Commit def5678 being cherry-picked", while our side uses the "on
// HEAD" wording.
QString MergeSidePanel::subtitle(bool isTheirs, const ConflictSides &sides)
{
    const std::optional<QString> &commit = isTheirs ? sides.theirsCommit : sides.oursCommit;
    if (!commit || commit->isEmpty())
        return localized(isTheirs ? u"Theirs"_s : u"Ours"_s);
    const QString hash = shortHash(*commit);
    if (!isTheirs) {
        // In a rebase "ours" is not the user's branch but the one it is being replayed onto.
        if (sides.operation == RepositoryState::rebasing)
            return localizedFormat(u"Rebasing onto commit %@ (HEAD)"_s, {hash});
        return localizedFormat(u"Commit %@ on HEAD"_s, {hash});
    }
    switch (sides.operation) {
    case RepositoryState::rebasing:
        // The branch is optional even in a rebase; without it the text names the commit alone.
        if (sides.rebasedBranch)
            return localizedFormat(u"Commit %@ of %@ being replayed"_s, {hash, *sides.rebasedBranch});
        return localizedFormat(u"Commit %@ being replayed"_s, {hash});
    case RepositoryState::cherryPicking:
        return localizedFormat(u"Commit %@ being cherry-picked"_s, {hash});
    case RepositoryState::reverting:
        return localizedFormat(u"Commit %@ being reverted"_s, {hash});
    // A merge and any state not listed above share this wording.
    default:
        return localizedFormat(u"Commit %@ on MERGE_HEAD"_s, {hash});
    }
}

void MergeSidePanel::applyTheme()
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(this);
    const QColor accent = m_isTheirs ? tokens.info : tokens.add;
    QFont title = ThemePainting::themeFont(this, &ThemeFonts::caption);
    // Copied before the title turns bold, so the subtitle keeps the regular weight and the notice
    // can start from it.
    const QFont caption = title;
    title.setBold(true);
    m_title->setFont(title);
    m_subtitle->setFont(caption);
    setColor(m_title, QPalette::WindowText, accent);
    setColor(m_subtitle, QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    for (QWidget *divider : std::as_const(m_dividers))
        setColor(divider, QPalette::Window, tokens.stroke);
    // Must come before the notice below is coloured, since that reads the list's Base colour,
    // which carries the accent's tint.
    m_list->setAccent(accent, true);
    // Null unless the constructor found that this side has no version of the file.
    if (m_noFileNotice) {
        QFont notice = caption;
        notice.setBold(true);
        m_noFileNotice->setFont(notice);
        setColor(m_noFileNotice, QPalette::WindowText, accent);
        // The list's own tint of the side's accent.
        setColor(m_noFileNotice, QPalette::Window, m_list->palette().color(QPalette::Base));
    }
}
