#pragma once

#include "Views/Common/FileChooser.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <utility>

// Stands in for the open dialog of a view: answers each request with the next queued path (an
// empty path is Cancel, and so is a request with nothing queued) and records what was asked.
class FakeFileChooser
{
public:
    struct Request
    {
        QString caption;
        QString folder;
        QString filter;

        friend bool operator==(const Request &, const Request &) = default;
    };

    void answer(const QString &path) { m_state->answers.append(path); }
    // Runs while the next request is open, as anything queued runs while a real dialog is up.
    void whileAsking(std::function<void()> action) { m_state->whileAsking = std::move(action); }
    QList<Request> requests() const { return m_state->requests; }

    // The chooser to hand to a view; it shares this object's queue and record.
    FileChooser chooser() const
    {
        return [state = m_state](QWidget *, const QString &caption, const QString &folder, const QString &filter) {
            // The view holding this chooser may go while it asks, and this lambda with it.
            const std::shared_ptr<State> held = state;
            held->requests.append({caption, folder, filter});
            if (const std::function<void()> action = std::exchange(held->whileAsking, {}))
                action();
            return held->answers.isEmpty() ? QString() : held->answers.takeFirst();
        };
    }

private:
    struct State
    {
        QList<QString> answers;
        QList<Request> requests;
        std::function<void()> whileAsking;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
