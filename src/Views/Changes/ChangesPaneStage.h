#pragma once

#include "Models/FileChange.h"
#include "ViewModels/StageRowAction.h"
#include "Views/Changes/BlameSheet.h"
#include "Views/Changes/HistorySheet.h"
#include "Views/Changes/StageFileRowView.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QFont>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class BranchDiffStatView;
class CapsuleButton;
class ConfirmationBinding;
class ChangesPaneStageState;
class ChangesPaneViewModel;
class QLabel;
class QMenu;
class QStackedWidget;
class QTreeView;
class QVariantAnimation;
class StageFileRowDelegate;
class StageListModel;
class WorkspaceViewModel;
struct ConfirmationSetup;

// The middle of the changes pane: the unstaged and the staged list under their headers, flat or
// as folder trees, with the rows' stage buttons and menus. While everything is being discarded
// it shows only that.
class ChangesPaneStage : public QWidget
{
    Q_OBJECT

public:
    // Opens a URL with the desktop; false when it could not.
    using UrlOpener = std::function<bool(const QUrl &)>;

    // Both models must outlive the view, which paints in the theme of its window. Without
    // reduceMotion the stage buttons fade.
    ChangesPaneStage(ChangesPaneViewModel *viewModel, WorkspaceViewModel *workspaceViewModel,
                     std::function<bool()> reduceMotion = {}, QWidget *parent = nullptr);
    ~ChangesPaneStage() override;

    ChangesPaneStageState *state() const { return m_state; }
    QTreeView *list(bool staged) const { return section(staged).view; }
    StageListModel *listModel(bool staged) const { return section(staged).model; }
    QLabel *title(bool staged) const { return section(staged).title; }
    CapsuleButton *bulkButton(bool staged) const { return section(staged).bulk; }
    bool isShowingDiscardPlaceholder() const;
    // The open confirmations, if any.
    QMessageBox *discardConfirmation() const { return confirmationDialog(Confirmation::discard); }
    QMessageBox *untrackedConfirmation() const { return confirmationDialog(Confirmation::untracked); }
    QMessageBox *deleteConfirmation() const { return confirmationDialog(Confirmation::remove); }
    // The open sheets, if any.
    BlameSheet *blameSheet() const { return m_blameSheet; }
    HistorySheet *historySheet() const { return m_historySheet; }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The row a list shows for a file.
    StageFileRowView fileRow(const FileChange &file, bool isStaged, const std::optional<QString> &displayName) const;
    // Carries out a row's action on its file.
    void perform(StageRowAction action, const FileChange &file);
    // The stage button of a row shows this much, 0 to 1.
    qreal stageButtonOpacity(const QModelIndex &index) const;

Q_SIGNALS:
    // A row's context menu is about to open; tests answer it.
    void contextMenuAboutToShow(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Section
    {
        bool staged = false;
        QWidget *header = nullptr;
        QLabel *title = nullptr;
        // The staged section's line counts; none in the unstaged one.
        BranchDiffStatView *stat = nullptr;
        CapsuleButton *bulk = nullptr;
        QTreeView *view = nullptr;
        StageListModel *model = nullptr;
        StageFileRowDelegate *delegate = nullptr;
        QSet<QString> expandedFolders;
        bool restoring = false;
        // The ids whose rows the view's selection holds, shared with the set the state was given
        // or gave, so an unchanged selection is known at once and not handed to Qt again.
        QSet<QString> heldIds;
        QPersistentModelIndex hovered;
        QPersistentModelIndex leaving;
        qreal hoveredOpacity = 0;
        qreal leavingOpacity = 0;
        QVariantAnimation *fade = nullptr;
    };

    Section &section(bool staged) { return m_sections[staged ? 1 : 0]; }
    const Section &section(bool staged) const { return m_sections[staged ? 1 : 0]; }
    void buildSection(Section &section);
    void rebuild(Section &section);
    void restoreSelection(Section &section);
    void listSelectionEdited(Section &section);
    void updateHeader(Section &section);
    void updateStat();
    void setHovered(Section &section, const QModelIndex &index);
    void pressedRow(Section &section, const QModelIndex &index);
    // A click on the one selected file whose diff is not shown (closed, or another side's)
    // shows it: its selection does not change, so nothing else would.
    void clickedRow(Section &section, const QModelIndex &index);
    // The diff pane shows this working-tree file from this list.
    bool isShowingDiff(const FileChange &file, bool staged) const;
    // The shown working-tree file is selected in the list of the side it is shown from, once
    // the workspace has settled on it (a file that moved to the other list is shown from there).
    void queueSelectShownFile();
    void selectShownFile();
    void showContextMenu(Section &section, const QPoint &position);
    void discardingChanged();
    void syncConfirmations();
    void syncBlameSheet();
    void syncHistorySheet();
    enum class Confirmation { discard, untracked, remove };
    ConfirmationSetup confirmationSetup(Confirmation kind);
    QMessageBox *confirmationDialog(Confirmation kind) const;
    void copyPath(const FileChange &file);
    void reveal(const FileChange &file);
    void openInDefaultEditor(const FileChange &file);
    void warn(const QString &message);
    void applyTheme();

    QPointer<ChangesPaneViewModel> m_viewModel;
    QPointer<WorkspaceViewModel> m_workspace;
    std::function<bool()> m_reduceMotion;
    UrlOpener m_openUrl;
    ChangesPaneStageState *m_state;
    QStackedWidget *m_pages;
    QWidget *m_discarding;
    QLabel *m_discardingLabel;
    std::array<Section, 2> m_sections;
    // The fonts the rows were last laid out in.
    QFont m_rowBodyFont;
    QFont m_rowCaptionFont;
    std::array<ConfirmationBinding *, 3> m_confirmations{};
    QPointer<BlameSheet> m_blameSheet;
    QPointer<HistorySheet> m_historySheet;
    bool m_selectShownQueued = false;
};
