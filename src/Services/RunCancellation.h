#pragma once

#include <functional>

// Whether the git work running on this thread has been asked to stop. The operation runner
// sets the question for the length of one block (its caller cancelled the future); the process
// runner asks it while it waits for git, and ends git when the answer is yes.
class RunCancellation
{
public:
    using Check = std::function<bool()>;

    // False when no block of this thread can be cancelled.
    static bool requested();
    // This thread's question, for work that a block hands to other threads: set there with a
    // Scope, a cancel of the block ends that work's git too.
    static Check current();

    // Sets the question of this thread until it goes; the one before comes back then.
    class Scope
    {
    public:
        explicit Scope(Check check);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Check m_previous;
    };
};
