#include "Views/Changes/ChangesPaneStage.h"

#include "Views/Common/ConfirmationBinding.h"

#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Services/LocalizationManager.h"
#include "Services/SafeFileOpening.h"
#include "Services/ThemeEngine.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Models/LastPathComponent.h"
#include "Views/Changes/BlameSheet.h"
#include "Views/Changes/CapsuleButton.h"
#include "Views/Changes/HistorySheet.h"
#include "Views/Changes/StageFileRowDelegate.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Workspace/BranchDiffStatView.h"

#include <QtCore/QDir>
#include <QtCore/QEasingCurve>
#include <QtCore/QFileInfo>
#include <QtCore/QVariantAnimation>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeView>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int fadeMilliseconds = 120;
constexpr double warningSeconds = 4;

} // namespace

ChangesPaneStage::ChangesPaneStage(ChangesPaneViewModel *viewModel, WorkspaceViewModel *workspaceViewModel,
                                   ThemeEngine *engine, std::function<bool()> reduceMotion, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_workspace(workspaceViewModel), m_engine(engine),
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
    m_sections[0].staged = false;
    m_sections[1].staged = true;
    for (Section &part : m_sections) {
        buildSection(part, engine);
        part.header->setParent(lists);
        part.view->setParent(lists);
    }
    column->addWidget(m_sections[0].header);
    column->addWidget(new Divider(lists));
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
    for (Confirmation kind : {Confirmation::discard, Confirmation::untracked, Confirmation::remove})
        m_confirmations[size_t(kind)] = new ConfirmationBinding(confirmationSetup(kind), this);
    connect(m_state, &ChangesPaneStageState::confirmationTargetsChanged, this, &ChangesPaneStage::syncConfirmations);
    connect(m_state, &ChangesPaneStageState::blameChanged, this, &ChangesPaneStage::syncBlameSheet);
    connect(m_state, &ChangesPaneStageState::historyChanged, this, &ChangesPaneStage::syncHistorySheet);
    connect(m_state, &ChangesPaneStageState::selectionChanged, this, [this] {
        for (Section &part : m_sections) {
            restoreSelection(part);
            updateHeader(part);
            part.view->viewport()->update();
        }
    });
    const auto repaintRows = [this] {
        for (Section &part : m_sections)
            part.view->viewport()->update();
    };
    connect(workspaceViewModel, &WorkspaceViewModel::selectedDiffFileChanged, this, repaintRows);
    connect(workspaceViewModel, &WorkspaceViewModel::isDiffPaneVisibleChanged, this, repaintRows);

    new ThemeObserver(this, engine, [this] { applyTheme(); });
    if (engine) {
        connect(engine, &ThemeEngine::currentThemeChanged, this, &ChangesPaneStage::applyTheme);
        connect(engine, &ThemeEngine::fontsChanged, this, &ChangesPaneStage::applyTheme);
    }
    rebuild(section(false));
    rebuild(section(true));
    updateStat();
    applyTheme();
    discardingChanged();
}

ChangesPaneStage::~ChangesPaneStage() = default;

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

void ChangesPaneStage::buildSection(Section &part, ThemeEngine *engine)
{
    const bool staged = part.staged;
    part.header = new QWidget(this);
    part.title = new QLabel(part.header);
    part.title->setObjectName(staged ? u"changes-pane.staged-title"_s : u"changes-pane.unstaged-title"_s);
    part.title->setTextFormat(Qt::PlainText);
    QFont titleFont = textStyleFont(TextStyle::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    part.title->setFont(titleFont);
    part.bulk = new CapsuleButton(part.header);
    auto *row = new QHBoxLayout(part.header);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(part.title);
    if (staged) {
        part.stat = new BranchDiffStatView(0, 0, engine, part.header);
        part.stat->setObjectName(u"changes-pane.staged-stat"_s);
        row->addWidget(part.stat);
    }
    row->addStretch(1);
    row->addWidget(part.bulk);
    connect(part.bulk, &QAbstractButton::clicked, this, [this, staged] { m_state->pressBulkButton(staged); });

    part.model = new StageListModel(this);
    part.view = new QTreeView(this);
    part.view->setObjectName(staged ? u"changes-pane.staged-list"_s : u"changes-pane.unstaged-list"_s);
    part.view->setModel(part.model);
    part.view->header()->hide();
    part.view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    part.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    part.view->setFrameShape(QFrame::NoFrame);
    part.view->setMouseTracking(true);
    part.view->setUniformRowHeights(false);
    part.view->setExpandsOnDoubleClick(true);
    part.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part.view->setContextMenuPolicy(Qt::CustomContextMenu);
    part.view->setAutoFillBackground(false);
    part.view->viewport()->setAutoFillBackground(false);
    part.view->viewport()->installEventFilter(this);
    part.delegate = new StageFileRowDelegate(
        engine,
        [this, staged](const QModelIndex &index) {
            const FileChange *file = section(staged).model->fileAt(index);
            const QVariant name = index.data(StageListModel::DisplayNameRole);
            return fileRow(file ? *file : FileChange(), staged, name.isValid() ? std::optional(name.toString()) : std::nullopt);
        },
        [this](const QModelIndex &index) { return stageButtonOpacity(index); }, part.view);
    part.view->setItemDelegate(part.delegate);
    connect(part.delegate, &StageFileRowDelegate::stageButtonClicked, this,
            [this, staged](const QModelIndex &index, StageRowAction action) {
                if (const FileChange *file = section(staged).model->fileAt(index))
                    perform(action, *file);
            });
    connect(part.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, staged] { listSelectionEdited(section(staged)); });
    connect(part.view, &QTreeView::expanded, this, [this, staged](const QModelIndex &index) {
        section(staged).expandedFolders.insert(index.data(StageListModel::IdRole).toString());
    });
    connect(part.view, &QTreeView::collapsed, this, [this, staged](const QModelIndex &index) {
        section(staged).expandedFolders.remove(index.data(StageListModel::IdRole).toString());
    });
    connect(part.view, &QWidget::customContextMenuRequested, this,
            [this, staged](const QPoint &position) { showContextMenu(section(staged), position); });

    part.fade = new QVariantAnimation(this);
    part.fade->setStartValue(0.0);
    part.fade->setEndValue(1.0);
    part.fade->setDuration(fadeMilliseconds);
    part.fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(part.fade, &QVariantAnimation::valueChanged, this, [this, staged](const QVariant &value) {
        Section &mine = section(staged);
        mine.hoveredOpacity = value.toReal();
        mine.leavingOpacity = 1 - value.toReal();
        mine.view->viewport()->update();
    });
}

bool ChangesPaneStage::isShowingDiscardPlaceholder() const { return m_pages->currentWidget() == m_discarding; }

StageFileRowView ChangesPaneStage::fileRow(const FileChange &file, bool isStaged,
                                           const std::optional<QString> &displayName) const
{
    StageFileRowView row;
    row.file = file;
    row.isStaged = isStaged;
    row.displayName = displayName;
    // Paths, not ids: both rows of a file with changes on either side are lit.
    const std::optional<FileChange> &shown = m_workspace ? m_workspace->selectedDiffFile() : std::nullopt;
    row.isShowingDiff = m_workspace && m_workspace->isDiffPaneVisible() && shown && shown->path == file.path;
    row.selectedCount = m_state->selectedCount(isStaged);
    row.isInSelection = m_state->isInSelection(file, isStaged);
    row.isRebasing = m_viewModel && m_viewModel->repoState() == RepositoryState::rebasing;
    return row;
}

void ChangesPaneStage::perform(StageRowAction action, const FileChange &file)
{
    switch (action) {
    case StageRowAction::copyPath:
        copyPath(file);
        return;
    case StageRowAction::revealInFileManager:
        reveal(file);
        return;
    case StageRowAction::openInDefaultEditor:
        openInDefaultEditor(file);
        return;
    default:
        m_state->perform(action, file);
        return;
    }
}

qreal ChangesPaneStage::stageButtonOpacity(const QModelIndex &index) const
{
    for (const Section &part : m_sections) {
        if (index.model() != part.model)
            continue;
        if (part.hovered.isValid() && part.hovered == index)
            return part.hoveredOpacity;
        if (part.leaving.isValid() && part.leaving == index)
            return part.leavingOpacity;
    }
    return 0;
}

void ChangesPaneStage::rebuild(Section &part)
{
    if (!m_viewModel)
        return;
    const QList<FileChange> &shown = part.staged ? m_viewModel->filteredStagedFiles() : m_viewModel->filteredUnstagedFiles();
    part.restoring = true;
    part.hovered = QPersistentModelIndex();
    part.leaving = QPersistentModelIndex();
    if (m_viewModel->displayMode() == ChangesDisplayMode::tree) {
        part.model->setTree(part.staged ? m_viewModel->stagedTree() : m_viewModel->unstagedTree());
        part.view->setRootIsDecorated(true);
        // Folders the user opened stay open across a refresh; new ones start closed.
        const QSet<QString> open = part.expandedFolders;
        std::function<void(const QModelIndex &)> reopen = [&](const QModelIndex &parent) {
            for (int row = 0; row < part.model->rowCount(parent); ++row) {
                const QModelIndex child = part.model->index(row, 0, parent);
                if (!child.data(StageListModel::IsFolderRole).toBool())
                    continue;
                if (open.contains(child.data(StageListModel::IdRole).toString())) {
                    part.view->expand(child);
                    reopen(child);
                }
            }
        };
        reopen(QModelIndex());
    } else {
        part.model->setFlat(shown, FileChange::disambiguatedDisplayNames(shown));
        part.view->setRootIsDecorated(false);
    }
    part.restoring = false;
    restoreSelection(part);
    updateHeader(part);
}

void ChangesPaneStage::restoreSelection(Section &part)
{
    // Putting back what the state holds is not a choice of the user's: no handler runs.
    part.restoring = true;
    QItemSelection selection;
    for (const QString &id : m_state->selection(part.staged)) {
        const QModelIndex index = part.model->indexOfFile(id);
        if (index.isValid())
            selection.select(index, index);
    }
    part.view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    part.restoring = false;
}

void ChangesPaneStage::listSelectionEdited(Section &part)
{
    if (part.restoring)
        return;
    QSet<QString> ids;
    for (const QModelIndex &index : part.view->selectionModel()->selectedRows())
        if (const FileChange *file = part.model->fileAt(index))
            ids.insert(file->id);
    m_state->setSelection(part.staged, ids);
}

void ChangesPaneStage::updateHeader(Section &part)
{
    if (!m_viewModel)
        return;
    const qsizetype shown = part.staged ? m_viewModel->filteredStagedFiles().size() : m_viewModel->filteredUnstagedFiles().size();
    part.title->setText(localizedFormat(part.staged ? u"Staged (%d)"_s : u"Unstaged (%d)"_s, {int(shown)}));
    const ChangesPaneStageState::BulkButton bulk = m_state->bulkButton(part.staged);
    part.bulk->setText(bulk.title);
    part.bulk->setObjectName(bulk.objectName.value_or(QString()));
    part.bulk->updateGeometry();
}

void ChangesPaneStage::setHovered(Section &part, const QModelIndex &index)
{
    const QModelIndex row = index.isValid() && !index.data(StageListModel::IsFolderRole).toBool() ? index : QModelIndex();
    if (QPersistentModelIndex(row) == part.hovered)
        return;
    part.leaving = part.hovered;
    part.hovered = QPersistentModelIndex(row);
    part.fade->stop();
    if (m_reduceMotion && m_reduceMotion()) {
        part.hoveredOpacity = 1;
        part.leavingOpacity = 0;
        part.view->viewport()->update();
        return;
    }
    part.hoveredOpacity = 0;
    part.leavingOpacity = 1;
    part.fade->start();
}

bool ChangesPaneStage::eventFilter(QObject *watched, QEvent *event)
{
    for (Section &part : m_sections) {
        if (watched != part.view->viewport())
            continue;
        if (event->type() == QEvent::MouseMove)
            setHovered(part, part.view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            setHovered(part, QModelIndex());
    }
    return QWidget::eventFilter(watched, event);
}

void ChangesPaneStage::showContextMenu(Section &part, const QPoint &position)
{
    const QModelIndex index = part.view->indexAt(position);
    const FileChange *found = part.model->fileAt(index);
    if (!found)
        return;
    const FileChange file = *found;
    const QVariant name = index.data(StageListModel::DisplayNameRole);
    const StageFileRowView row = fileRow(file, part.staged, name.isValid() ? std::optional(name.toString()) : std::nullopt);
    QMenu menu(this);
    menu.setObjectName(u"changes-pane.file-menu"_s);
    for (const StageFileRowView::MenuEntry &entry : row.menuEntries()) {
        if (entry.isDivider()) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.title);
        action->setEnabled(entry.enabled);
        const StageRowAction what = *entry.action;
        connect(action, &QAction::triggered, this, [this, what, file] { perform(what, file); });
    }
    Q_EMIT contextMenuAboutToShow(&menu);
    menu.exec(part.view->viewport()->mapToGlobal(position));
}

void ChangesPaneStage::discardingChanged()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    m_pages->setCurrentWidget(discarding ? m_discarding : m_pages->widget(0));
    syncConfirmations();
    syncBlameSheet();
    syncHistorySheet();
}

void ChangesPaneStage::syncBlameSheet()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    // A sheet on its way out takes no new content.
    if (m_blameSheet && !m_blameSheet->isVisible())
        m_blameSheet = nullptr;
    const std::optional<FileChange> &file = m_state->blameFile();
    if (!file || discarding) {
        if (m_blameSheet && m_blameSheet->isVisible())
            m_blameSheet->reject();
        return;
    }
    const QString name = lastPathComponent(file->path);
    if (m_blameSheet) {
        m_blameSheet->setContent(name, m_state->blameEntries());
        return;
    }
    auto *sheet = new BlameSheet(name, m_state->blameEntries(), [state = QPointer(m_state)] {
        if (state)
            state->closeBlame();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_blameSheet = sheet;
    sheet->open();
}

void ChangesPaneStage::syncHistorySheet()
{
    const bool discarding = m_viewModel && m_viewModel->isDiscardingAll();
    if (m_historySheet && !m_historySheet->isVisible())
        m_historySheet = nullptr;
    const std::optional<FileChange> &file = m_state->historyFile();
    if (!file || discarding) {
        if (m_historySheet && m_historySheet->isVisible())
            m_historySheet->reject();
        return;
    }
    const QString name = lastPathComponent(file->path);
    if (m_historySheet) {
        m_historySheet->setContent(name, m_state->historyEntries());
        return;
    }
    auto *sheet = new HistorySheet(name, m_state->historyEntries(), [state = QPointer(m_state)] {
        if (state)
            state->closeHistory();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_historySheet = sheet;
    sheet->open();
}

ConfirmationSetup ChangesPaneStage::confirmationSetup(Confirmation kind)
{
    ChangesPaneStageState *state = m_state;
    ConfirmationSetup setup;
    switch (kind) {
    case Confirmation::discard:
        setup = {u"changes.discard-confirmation"_s, localized(u"Discard"_s),
                [] { return localized(u"Discard Changes"_s); },
                [state] { return ChangesPaneStageState::discardMessage(*state->fileToDiscard()); },
                [state]() -> std::optional<QString> {
                    if (const auto &file = state->fileToDiscard())
                        return ChangesPaneStageState::discardMessage(*file);
                    return std::nullopt;
                },
                [state] { state->setFileToDiscard(std::nullopt); }, [state] { state->confirmDiscard(); }};
        break;
    case Confirmation::untracked:
        setup = {u"changes.untracked-confirmation"_s, localized(u"Delete File"_s),
                [state] { return ChangesPaneStageState::untrackedTitle(state->untrackedToDiscard()); },
                [] {
                    return localized(
                        u"This file is untracked. It cannot be restored by git. Choose how to discard it:"_s);
                },
                [state]() -> std::optional<QString> {
                    if (state->untrackedToDiscard())
                        return ChangesPaneStageState::untrackedTitle(state->untrackedToDiscard());
                    return std::nullopt;
                },
                [state] { state->setUntrackedToDiscard(std::nullopt); }, [state] { state->deleteUntracked(); },
                localized(u"Stash File"_s), [state] { state->stashUntracked(); }};
        break;
    case Confirmation::remove:
        setup = {u"changes.delete-confirmation"_s, localized(u"Delete"_s),
                [] { return localized(u"Delete File"_s); },
                [state] { return ChangesPaneStageState::deleteMessage(*state->fileToDelete()); },
                [state]() -> std::optional<QString> {
                    if (const auto &file = state->fileToDelete())
                        return ChangesPaneStageState::deleteMessage(*file);
                    return std::nullopt;
                },
                [state] { state->setFileToDelete(std::nullopt); }, [state] { state->confirmDelete(); }};
        break;
    }
    // A second request replaces the file the open question is about.
    setup.reopensOnNewTarget = false;
    return setup;
}

QMessageBox *ChangesPaneStage::confirmationDialog(Confirmation kind) const
{
    return m_confirmations[size_t(kind)]->dialog();
}

void ChangesPaneStage::syncConfirmations()
{
    // While everything is being discarded there is nothing to ask about.
    if (m_viewModel && m_viewModel->isDiscardingAll()) {
        m_state->setFileToDiscard(std::nullopt);
        m_state->setUntrackedToDiscard(std::nullopt);
        m_state->setFileToDelete(std::nullopt);
        return;
    }
    for (ConfirmationBinding *binding : m_confirmations)
        binding->sync();
}

void ChangesPaneStage::copyPath(const FileChange &file)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(file.path);
    // The clipboard reports nothing: it worked when it reads the path back.
    const bool copied = clipboard->text() == file.path;
    if (!copied)
        warn(localized(u"Could not copy to clipboard"_s));
    sendUsageSignal(u"file.copyPath"_s, {{u"result"_s, copied ? u"success"_s : u"error"_s}});
}

void ChangesPaneStage::reveal(const FileChange &file)
{
    if (!m_viewModel)
        return;
    const QFileInfo absolute(QDir(m_viewModel->repo().path).filePath(file.path));
    // The desktop has no common "select this file": the file manager opens its folder.
    if (!m_openUrl(QUrl::fromLocalFile(absolute.absolutePath())))
        warn(localized(u"Could not reveal file in File Manager"_s));
}

void ChangesPaneStage::openInDefaultEditor(const FileChange &file)
{
    if (!m_viewModel)
        return;
    const QString absolute = QDir(m_viewModel->repo().path).filePath(file.path);
    if (!mayOpenWithDefaultApplication(absolute) || !m_openUrl(QUrl::fromLocalFile(absolute)))
        warn(localized(u"Could not open file in default editor"_s));
}

void ChangesPaneStage::warn(const QString &message)
{
    if (m_viewModel && m_viewModel->toastManager())
        m_viewModel->toastManager()->show(message, ToastType::warning, warningSeconds);
}

void ChangesPaneStage::applyTheme()
{
    const ThemeTokens &tokens = tokensFor(m_engine, this);
    const QFont caption = themeFont(m_engine, &ThemeFonts::caption);
    for (Section &part : m_sections) {
        setTextColor(part.title, tokens.fg);
        part.bulk->setFont(caption);
        part.bulk->setColor(part.staged ? tokens.mod : tokens.add);
        part.view->viewport()->update();
    }
    setTextColor(m_discardingLabel, tokens.fg2);
    if (auto *spinner = m_discarding->findChild<TSpinner *>())
        spinner->setColor(tokens.fg2);
}
