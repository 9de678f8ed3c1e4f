#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class AppViewModel;
class StashPromptWindow;
class ThemeEngine;

// The one stash prompt of the application, made on the first request and kept until the end.
// Its owner is the application object.
class StashPromptWindowController
{
public:
    // Starts the stash of the model's draft (or of its placeholder when the draft is blank).
    using Confirm = std::function<void(AppViewModel &)>;

    // The engine may be null (the default tokens).
    StashPromptWindowController(ThemeEngine *engine, Confirm confirm);
    ~StashPromptWindowController();

    // Shows the window, centred on the screen the first time, and brings it to the front. Later
    // calls show the same window, still bound to the model it was made with.
    void showStashPrompt(AppViewModel &appViewModel);
    void closeStashPromptWindow();
    // None before the first request.
    StashPromptWindow *window() const { return m_window.get(); }

private:
    QPointer<ThemeEngine> m_engine;
    Confirm m_confirm;
    std::unique_ptr<StashPromptWindow> m_window;
};
