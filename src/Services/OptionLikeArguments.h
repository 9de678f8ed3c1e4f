#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <exception>
#include <initializer_list>
#include <optional>

// Refs, remotes, tags and hashes reach git as plain arguments, where a value beginning with "-"
// would be read as an option ("--delete", "--upload-pack=..."). Operations check each such value
// after their entry log line and before anything is queued or run. (--end-of-options is no way
// out: git's checkout, cherry-pick, revert and reset refuse it.)

// Throws GitServiceError::invalidInput("name must not begin with '-': " + value) when value
// begins with "-". Nothing else about the value is checked.
void rejectOptionLike(const QString &value);

// The same check over an operation's values, as the operation's answer: a finished future that
// failed on the first option-like value, or nothing when every value is fine.
template <class T>
std::optional<QFuture<T>> optionLikeFailure(std::initializer_list<QString> values)
{
    try {
        for (const QString &value : values)
            rejectOptionLike(value);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
    return std::nullopt;
}
