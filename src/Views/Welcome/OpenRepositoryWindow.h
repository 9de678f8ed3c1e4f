#pragma once

#include "Views/Welcome/WelcomeSheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class AppViewModel;
class KeybindingStore;
class QSplitter;
class WelcomeSidebarView;

// The welcome screen in a window of its own, for opening a repository while others are open:
// the welcome sidebar, and the preview of the selected recent repository or the action cards. It
// closes itself once a repository has been opened from anywhere, and on Escape.
class OpenRepositoryWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 500;
    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int sidebarWidth = 240;
    static constexpr int sidebarMaximumWidth = 300;

    // The views show the store's shortcuts; the store must outlive the window.
    OpenRepositoryWindow(AppViewModel &app, WelcomeSheets sheets, KeybindingStore *bindings = nullptr,
                         QWidget *parent = nullptr);

    QSplitter *splitter() const { return m_splitter; }
    WelcomeSidebarView *sidebar() const { return m_sidebar; }
    // A WelcomePreviewView or a WelcomeDetailView.
    QWidget *detail() const { return m_detail; }

protected:
    void showEvent(QShowEvent *event) override;
    // A folder dropped anywhere on the window opens as one chosen with Open… does.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showDetail();
    void modeChanged();
    void tabsChanged();
    void repositoryOpened();

    QPointer<AppViewModel> m_app;
    WelcomeSheets m_sheets;
    QPointer<KeybindingStore> m_bindings;
    QSplitter *m_splitter;
    WelcomeSidebarView *m_sidebar;
    QPointer<QWidget> m_detail;
    bool m_closing = false;
    qsizetype m_tabCount = 0;
    bool m_sized = false;
};
