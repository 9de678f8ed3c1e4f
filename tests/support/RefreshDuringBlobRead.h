#pragma once

#include <memory>

class ChangesPaneViewModel;
class RecordingGitExecutor;

// Starts a second status refresh of the model while the conflict check of the first one reads the
// blobs (`git cat-file --batch`), and holds that read until the refresh has started: the first
// check then ends with a newer refresh under way. What the executor's hook holds outlives this
// object, so a git run after the test touches nothing of it.
class RefreshDuringBlobRead
{
public:
    RefreshDuringBlobRead(RecordingGitExecutor &executor, ChangesPaneViewModel &model);
    ~RefreshDuringBlobRead();

    // The blob read came and the second refresh started.
    bool happened() const;
    // Waits for the second refresh to end.
    void finish();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
