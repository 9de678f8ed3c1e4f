#pragma once

#include <functional>
#include <memory>

class AppViewModel;
class StashPromptWindow;

// The one stash prompt of the application, made on the first request and kept until the end.
// Its owner is the application object.
class StashPromptWindowController
{
public:
    // Starts the stash of the model's draft (or of its placeholder when the draft is blank).
    using Confirm = std::function<void(AppViewModel &)>;

    explicit StashPromptWindowController(Confirm confirm);
    ~StashPromptWindowController();

    // Shows the window, centred on the screen the first time, and brings it to the front. Later
    // calls show the same window, still bound to the model it was made with.
    void showStashPrompt(AppViewModel &appViewModel);
    void closeStashPromptWindow();
    // None before the first request.
    StashPromptWindow *window() const { return m_window.get(); }

private:
    Confirm m_confirm;
    std::unique_ptr<StashPromptWindow> m_window;
};
