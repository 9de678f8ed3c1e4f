#pragma once

#include "Views/Diff/FileBytesReader.h"

#include <QtCore/QException>
#include <QtCore/QPromise>

#include <memory>

// A file read the test finishes by hand: the view waits on it as on a real read.
class HeldReader
{
public:
    HeldReader() : m_state(std::make_shared<State>()) {}

    FileBytesReader reader() const
    {
        return [state = m_state] {
            ++state->calls;
            state->promise = std::make_unique<QPromise<QByteArray>>();
            state->promise->start();
            return state->promise->future();
        };
    }

    int calls() const { return m_state->calls; }

    void finish(const QByteArray &bytes) const
    {
        m_state->promise->addResult(bytes);
        m_state->promise->finish();
    }

    void fail() const
    {
        class ReadFailed : public QException
        {
        public:
            void raise() const override { throw *this; }
            ReadFailed *clone() const override { return new ReadFailed(*this); }
        };
        m_state->promise->setException(ReadFailed());
        m_state->promise->finish();
    }

    // Ends the read cancelled, with neither bytes nor an error, as when its service goes away.
    void cancel() const
    {
        m_state->promise->future().cancel();
        m_state->promise->finish();
    }

private:
    struct State
    {
        int calls = 0;
        std::unique_ptr<QPromise<QByteArray>> promise;
    };
    std::shared_ptr<State> m_state;
};
