#include "Views/Changes/StashPromptWindowController.h"

#include "Views/Changes/StashPromptWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

StashPromptWindowController::StashPromptWindowController(Confirm confirm) : m_confirm(std::move(confirm))
{
}

StashPromptWindowController::~StashPromptWindowController() = default;

void StashPromptWindowController::showStashPrompt(AppViewModel &appViewModel)
{
    if (!m_window) {
        AppViewModel *model = &appViewModel;
        m_window = std::make_unique<StashPromptWindow>(
            appViewModel, [confirm = m_confirm, model] { if (confirm) confirm(*model); });
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    // Window managers may refuse to hand the focus to a program that asks for it itself; this is
    // the most a program can do.
    m_window->raise();
    m_window->activateWindow();
}

void StashPromptWindowController::closeStashPromptWindow()
{
    if (m_window)
        m_window->hide();
}
