#pragma once

#include "Models/GitServiceError.h"
#include "Models/RepoEntry.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Support/Log.h"
#include "support/FakeGitExecutor.h"

#include <QtCore/QFuture>

#include <gtest/gtest.h>

#include <memory>

// Shows private values in log lines while a test compares them exactly.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

inline RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

// The real service over a command table instead of git.
class FakeGitServiceFixture
{
public:
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
};

// The service error a future ends with; a future that succeeds fails the test.
template <class T>
GitServiceError failure(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return GitServiceError::invalidInput(QString());
}
