#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class AppViewModel;
class QLabel;
class TButton;
class TovikTextField;

// The small window in which "Stash Changes…" asks for a stash name. The name and its generated
// default live in the application model; the window edits the one and shows the other, and hands
// over to `confirm`, which does the stashing. Closing it only hides it.
class StashPromptWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int windowWidth = 420;
    static constexpr int windowHeight = 180;

    // `confirm` starts the stash of the model's draft and returns without waiting for it. The
    // model must outlive the window, which takes the theme the application gives it when shown.
    StashPromptWindow(AppViewModel &appViewModel, std::function<void()> confirm, QWidget *parent = nullptr);

    TovikTextField *nameField() const { return m_field; }
    TButton *cancelButton() const { return m_cancel; }
    TButton *stashButton() const { return m_stash; }

    // Empties the draft and hides the window.
    void cancel();
    // Starts the stash, then hides the window at once.
    void stash();

private:
    void applyTheme();

    AppViewModel &m_appViewModel;
    std::function<void()> m_confirm;
    QLabel *m_title;
    QLabel *m_hint;
    TovikTextField *m_field;
    TButton *m_cancel;
    TButton *m_stash;
};
