/*
 * Lays out the unstaged and the staged list as two sections built by the same code, and connects
 * them to the models around them. File changes in the view model refill the section concerned, and
 * user input goes to the stage state or to a row action. Signals from the state then update the
 * selection, confirmations and sheets. A stack swaps both lists for a placeholder during a full
 * discard. Handlers find their section through its staged flag, so the flags must be set before
 * the sections are built.
 */
#include "Views/Changes/ChangesPaneStage.h"

#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/CapsuleButton.h"
#include "Views/Changes/StageFileRowDelegate.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Changes/StageListView.h"
#include "Views/Common/ConfirmationBinding.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Workspace/BranchDiffStatView.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int fadeMilliseconds = 120;

} // namespace

// The label is created with m_discarding as its parent. Members are initialised in the order the
// header declares them, so m_discarding has to stay declared before m_discardingLabel.
ChangesPaneStage::ChangesPaneStage(ChangesPaneViewModel *viewModel, WorkspaceViewModel *workspaceViewModel,
                                   std::function<bool()> reduceMotion, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_workspace(workspaceViewModel),
      m_reduceMotion(std::move(reduceMotion)), m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_state(new ChangesPaneStageState(viewModel, this)), m_pages(new QStackedWidget(this)),
      m_discarding(new QWidget(this)), m_discardingLabel(new QLabel(localized(u"Discarding all changes\u2026"_s), m_discarding))
{
    setObjectName(u"changes.stage"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    auto *lists = new QWidget(m_pages);
    auto *column = new QVBoxLayout(lists);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Index 0 is the unstaged side and 1 the staged one, as section() expects. buildSection reads
    // the flag for object names and copies it into its handlers, so setting it later would come
    // too late.
    m_sections[0].staged = false;
    m_sections[1].staged = true;
    for (Section &part : m_sections) {
        buildSection(part);
        // buildSection makes these as children of the stage itself. They move onto the lists page
        // here, so that the stack hides them together with that page.
        part.header->setParent(lists);
        part.view->setParent(lists);
    }
    column->addWidget(m_sections[0].header);
    column->addWidget(new Divider(lists));
    // Both views have a stretch of 1 and the headers none, so the two lists share the height that
    // the headers and dividers leave.
    column->addWidget(m_sections[0].view, 1);
    column->addWidget(new Divider(lists));
    column->addWidget(m_sections[1].header);
    column->addWidget(new Divider(lists));
    column->addWidget(m_sections[1].view, 1);

    m_discarding->setObjectName(u"changes-pane.discarding"_s);
    auto *spinner = new TSpinner(m_discarding);
    spinner->setObjectName(u"changes-pane.discarding-spinner"_s);
    m_discardingLabel->setObjectName(u"changes-pane.discarding-label"_s);
    m_discardingLabel->setFont(textStyleFont(TextStyle::callout));
    auto *placeholder = new QVBoxLayout(m_discarding);
    placeholder->setSpacing(12);
    placeholder->addStretch(1);
    placeholder->addWidget(spinner, 0, Qt::AlignHCenter);
    placeholder->addWidget(m_discardingLabel, 0, Qt::AlignHCenter);
    placeholder->addStretch(1);
    m_pages->addWidget(lists);
    m_pages->addWidget(m_discarding);

    // A change on one side refills that side alone; a new display mode changes the shape of both.
    connect(viewModel, &ChangesPaneViewModel::filteredUnstagedFilesChanged, this, [this] { rebuild(section(false)); });
    connect(viewModel, &ChangesPaneViewModel::filteredStagedFilesChanged, this, [this] { rebuild(section(true)); });
    connect(viewModel, &ChangesPaneViewModel::displayModeChanged, this, [this] {
        rebuild(section(false));
        rebuild(section(true));
    });
    // The selected counts read the whole lists, which the filtered ones do not always follow.
    connect(viewModel, &ChangesPaneViewModel::unstagedFilesChanged, this, [this] { updateHeader(section(false)); });
    connect(viewModel, &ChangesPaneViewModel::stagedFilesChanged, this, [this] { updateHeader(section(true)); });
    connect(viewModel, &ChangesPaneViewModel::isDiscardingAllChanged, this, &ChangesPaneStage::discardingChanged);
    connect(viewModel, &ChangesPaneViewModel::stagedAdditionsChanged, this, &ChangesPaneStage::updateStat);
    connect(viewModel, &ChangesPaneViewModel::stagedDeletionsChanged, this, &ChangesPaneStage::updateStat);
    // The enum value is the array index: discard is 0, untracked 1 and remove 2. A further kind
    // needs a larger array in the header.
    for (Confirmation kind : {Confirmation::discard, Confirmation::untracked, Confirmation::remove})
        m_confirmations[size_t(kind)] = new ConfirmationBinding(confirmationSetup(kind), this);
    connect(m_state, &ChangesPaneStageState::confirmationTargetsChanged, this, &ChangesPaneStage::syncConfirmations);
    connect(m_state, &ChangesPaneStageState::blameChanged, this, &ChangesPaneStage::syncBlameSheet);
    connect(m_state, &ChangesPaneStageState::historyChanged, this, &ChangesPaneStage::syncHistorySheet);
    // The selection lives in the state, and both views follow it. Both sections are refreshed each
    // time, whichever of them the change came from.
    connect(m_state, &ChangesPaneStageState::selectionChanged, this, [this] {
        for (Section &part : m_sections) {
            restoreSelection(part);
            updateHeader(part);
            part.view->viewport()->update();
        }
    });
    // Repaints without touching models or layout, which is enough when only the look of the rows
    // has changed.
    const auto repaintRows = [this] {
        for (Section &part : m_sections)
            part.view->viewport()->update();
    };
    connect(viewModel, &ChangesPaneViewModel::waitingFilesChanged, this, repaintRows);
    // Which row counts as shown depends on the file, the pane's visibility and the side, and each
    // has its own signal. The repaint is immediate, while the selection is queued because one user
    // action may change several of them in turn.
    const auto shownChanged = [this, repaintRows] {
        repaintRows();
        queueSelectShownFile();
    };
    connect(workspaceViewModel, &WorkspaceViewModel::selectedDiffFileChanged, this, shownChanged);
    connect(workspaceViewModel, &WorkspaceViewModel::isDiffPaneVisibleChanged, this, shownChanged);
    connect(workspaceViewModel, &WorkspaceViewModel::diffSourceIsStagedChanged, this, shownChanged);

    // The signals above report later changes only, so from here on the first contents, counts,
    // colours and page are set by hand.
    new ThemeObserver(this, [this] { applyTheme(); });
    rebuild(section(false));
    rebuild(section(true));
    updateStat();
    applyTheme();
    discardingChanged();
}

// The state, list models, fades, confirmations and widgets all have the stage or one of its
// descendants as parent, so Qt deletes them and nothing is freed here.
ChangesPaneStage::~ChangesPaneStage() = default;

void ChangesPaneStage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The headers carry counts, so they are composed again rather than looked up.
    if (event->type() == QEvent::LanguageChange) {
        updateHeader(section(false));
        updateHeader(section(true));
    }
}

// Shows the staged line counts when at least one is above zero: 3 additions and 0 deletions show,
// 0 and 0 hide the view.
void ChangesPaneStage::updateStat()
{
    BranchDiffStatView *stat = section(true).stat;
    if (!stat || !m_viewModel)
        return;
    const qint64 additions = m_viewModel->stagedAdditions();
    const qint64 deletions = m_viewModel->stagedDeletions();
    stat->setCounts(additions, deletions);
    // Hidden, it takes no room in the header.
    stat->setVisible(additions > 0 || deletions > 0);
}

// Fills a section from its staged flag alone. The handlers capture that flag by value and look the
// section up again when they run, so none of them holds a reference to the parameter.
void ChangesPaneStage::buildSection(Section &part)
{
    const bool staged = part.staged;
    part.header = new QWidget(this);
    part.title = new QLabel(part.header);
    part.title->setObjectName(staged ? u"changes-pane.staged-title"_s : u"changes-pane.unstaged-title"_s);
    // Plain text keeps QLabel from reading characters such as < in a title as markup.
    part.title->setTextFormat(Qt::PlainText);
    QFont titleFont = textStyleFont(TextStyle::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    part.title->setFont(titleFont);
    part.bulk = new CapsuleButton(part.header);
    auto *row = new QHBoxLayout(part.header);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(part.title);
    // The unstaged section keeps a null stat, so code that handles both sections must check it
    // before use.
    if (staged) {
        part.stat = new BranchDiffStatView(0, 0, part.header);
        part.stat->setObjectName(u"changes-pane.staged-stat"_s);
        row->addWidget(part.stat);
    }
    row->addStretch(1);
    row->addWidget(part.bulk);
    connect(part.bulk, &QAbstractButton::clicked, this, [this, staged] { m_state->pressBulkButton(staged); });

    part.model = new StageListModel(this);
    part.view = new StageListView(this);
    part.view->setObjectName(staged ? u"changes-pane.staged-list"_s : u"changes-pane.unstaged-list"_s);
    // setModel gives the view a new selection model. The selectionChanged connection below must
    // therefore come after it, or it would listen to one that is no longer in use.
    part.view->setModel(part.model);
    part.view->header()->hide();
    part.view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    part.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    part.view->setFrameShape(QFrame::NoFrame);
    // With tracking on, mouse moves arrive while no button is pressed, which hovering over rows
    // depends on.
    part.view->setMouseTracking(true);
    // Each row is measured by itself. With uniform heights Qt would take the height of one row for
    // all of them.
    part.view->setUniformRowHeights(false);
    part.view->setExpandsOnDoubleClick(true);
    part.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part.view->setContextMenuPolicy(Qt::CustomContextMenu);
    part.view->setAutoFillBackground(false);
    part.view->viewport()->setAutoFillBackground(false);
    // Mouse events in an item view are delivered to its viewport, so a filter on the view itself
    // would miss them.
    part.view->viewport()->installEventFilter(this);
    // The delegate asks for a row's content and its button opacity through these two callbacks, so
    // it needs no knowledge of the stage. An index without a file gets an empty FileChange, and a
    // missing display name is passed on as nullopt.
    part.delegate = new StageFileRowDelegate(
        [this, staged](const QModelIndex &index) {
            const FileChange *file = section(staged).model->fileAt(index);
            const QVariant name = index.data(StageListModel::DisplayNameRole);
            return fileRow(file ? *file : FileChange(), staged, name.isValid() ? std::optional(name.toString()) : std::nullopt);
        },
        [this](const QModelIndex &index) { return stageButtonOpacity(index); }, part.view);
    part.view->setItemDelegate(part.delegate);
    // The file is looked up at the moment of the click, and an index that has none triggers no
    // action.
    connect(part.delegate, &StageFileRowDelegate::stageButtonClicked, this,
            [this, staged](const QModelIndex &index, StageRowAction action) {
                if (const FileChange *file = section(staged).model->fileAt(index))
                    perform(action, *file);
            });
    // This signal also fires when code sets the selection, not only when the user does, so the
    // handler has to tell the two apart.
    connect(part.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, staged] { listSelectionEdited(section(staged)); });
    // Both signals have the same signature, so one loop can connect them and a double click
    // reaches the same handler as a single one.
    for (auto clicked : {&QAbstractItemView::clicked, &QAbstractItemView::doubleClicked})
        connect(part.view, clicked, this, [this, staged](const QModelIndex &index) { clickedRow(section(staged), index); });
    // Open folders are remembered by id, because a model index does not survive a model reset.
    connect(part.view, &QTreeView::expanded, this, [this, staged](const QModelIndex &index) {
        section(staged).expandedFolders.insert(index.data(StageListModel::IdRole).toString());
    });
    connect(part.view, &QTreeView::collapsed, this, [this, staged](const QModelIndex &index) {
        section(staged).expandedFolders.remove(index.data(StageListModel::IdRole).toString());
    });
    connect(part.view, &QWidget::customContextMenuRequested, this,
            [this, staged](const QPoint &position) { showContextMenu(section(staged), position); });

    // One animation drives two rows at once: the button under the pointer fades in while the one
    // just left fades out.
    part.fade = new QVariantAnimation(this);
    part.fade->setStartValue(0.0);
    part.fade->setEndValue(1.0);
    part.fade->setDuration(fadeMilliseconds);
    part.fade->setEasingCurve(QEasingCurve::OutCubic);
    // The value is already eased. Halfway through, at 60 of 120 milliseconds, OutCubic gives 1 -
    // 0.5³ = 0.875, so the hovered button is at 0.875 and the one being left at 0.125.
    connect(part.fade, &QVariantAnimation::valueChanged, this, [this, staged](const QVariant &value) {
        Section &mine = section(staged);
        mine.hoveredOpacity = value.toReal();
        mine.leavingOpacity = 1 - value.toReal();
        mine.view->viewport()->update();
    });
}

// The visible page is the only record of this, so there is no separate flag to keep in step.
bool ChangesPaneStage::isShowingDiscardPlaceholder() const { return m_pages->currentWidget() == m_discarding; }

void ChangesPaneStage::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    const QFont caption = themeFont(this, &ThemeFonts::caption);
    const QFont body = themeFont(this, &ThemeFonts::body);
    // The rows are as tall as the theme's fonts make them: other fonts lay them out again.
    const bool refit = body != m_rowBodyFont || caption != m_rowCaptionFont;
    // Stored only after the comparison above, which would otherwise never see a difference. A
    // theme that changes colours alone skips the costly layout and just repaints.
    m_rowBodyFont = body;
    m_rowCaptionFont = caption;
    for (Section &part : m_sections) {
        setTextColor(part.title, tokens.fg);
        part.bulk->setFont(caption);
        part.bulk->setColor(part.staged ? tokens.mod : tokens.add);
        if (refit)
            part.view->doItemsLayout();
        part.view->viewport()->update();
    }
    setTextColor(m_discardingLabel, tokens.fg2);
    // The constructor keeps no member for the spinner, so it is found again by type among the
    // placeholder's children.
    if (auto *spinner = m_discarding->findChild<TSpinner *>())
        spinner->setColor(tokens.fg2);
}
