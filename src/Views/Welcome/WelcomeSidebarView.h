#pragma once

#include "Views/Welcome/OpenPathSheet.h"
#include "Views/Welcome/WelcomeSheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AppViewModel;
class KeybindingStore;
class QListView;
class QMenu;
class RecentRepositoriesModel;
class WelcomeActionRow;
class WelcomeSectionHeader;

// The welcome screen's left column: open, open a typed path, clone and initialise, then the
// recent repositories. A click selects a recent repository (the window shows its preview); a
// double click or Open in its menu opens it.
class WelcomeSidebarView : public QWidget
{
    Q_OBJECT

public:
    WelcomeSidebarView(AppViewModel &app, WelcomeSheets sheets, QWidget *parent = nullptr);

    WelcomeSectionHeader *actionHeader() const { return m_actionHeader; }
    WelcomeSectionHeader *recentHeader() const { return m_recentHeader; }
    QListView *recentList() const { return m_list; }
    RecentRepositoriesModel *recentModel() const { return m_model; }
    // The path sheet while it is open.
    OpenPathSheet *pathSheet() const { return m_pathSheet; }

    // The program's shortcuts, which the key hints show and follow; without them the hints show
    // the default bindings. The store must outlive the view.
    void setKeyBindings(KeybindingStore *bindings);

    // The menu of the recent repository at the path, as its context menu shows it.
    QMenu *makeRecentMenu(const QString &path, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    WelcomeActionRow *addAction(const QString &symbol, const QString &title, const QString &hint,
                                const QString &objectName);
    void logAction(const QString &action);
    void presentPathSheet();
    void showSelection();
    void selectionChangedInList();
    void showRecentCount();
    void showKeyHints();

    QPointer<AppViewModel> m_app;
    WelcomeSheets m_sheets;
    QPointer<KeybindingStore> m_bindings;
    WelcomeActionRow *m_openRow = nullptr;
    WelcomeSectionHeader *m_actionHeader;
    WelcomeSectionHeader *m_recentHeader;
    QListView *m_list;
    RecentRepositoriesModel *m_model;
    QPointer<OpenPathSheet> m_pathSheet;
    bool m_showingSelection = false;
};
