/*
 * Makes two status refreshes overlap at a chosen point. The executor's hook, on the worker thread,
 * posts a refreshStatus() call to the model's thread and blocks on a semaphore until that call has
 * returned its task. The model's event loop must therefore be running when the read comes.
 */
#include "support/RefreshDuringBlobRead.h"

#include "ViewModels/ChangesPaneViewModel.h"
#include "support/RecordingGitExecutor.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <atomic>
#include <optional>
#include <semaphore>

using namespace Qt::StringLiterals;

struct RefreshDuringBlobRead::State
{
    QPointer<ChangesPaneViewModel> model;
    std::atomic<bool> interrupted = false;
    std::binary_semaphore started{0};
    std::optional<QCoro::Task<>> second;
};

RefreshDuringBlobRead::RefreshDuringBlobRead(RecordingGitExecutor &executor, ChangesPaneViewModel &model)
    : m_state(std::make_shared<State>())
{
    m_state->model = &model;
    // The flag is exchanged only when the arguments match, so other git runs don't use it up, and
    // the second refresh's own batch read passes straight through.
    executor.setOnRun([state = m_state](const QStringList &args) {
        // The merge editor reads single blobs with `cat-file blob`: those are no check's.
        if (args.mid(0, 2) != QStringList{u"cat-file"_s, u"--batch"_s} || state->interrupted.exchange(true))
            return;
        const bool posted = QMetaObject::invokeMethod(state->model, [state] {
            state->second.emplace(state->model->refreshStatus());
            state->started.release();
        });
        // If nothing was posted, nothing would release the semaphore.
        if (posted)
            state->started.acquire();
    });
}

RefreshDuringBlobRead::~RefreshDuringBlobRead() = default;

bool RefreshDuringBlobRead::happened() const { return m_state->interrupted && m_state->second.has_value(); }

void RefreshDuringBlobRead::finish()
{
    if (m_state->second)
        QCoro::waitFor(std::move(*m_state->second));
    // Clears the moved-from task, so another finish() does nothing; happened() is false from here
    // on.
    m_state->second.reset();
}
