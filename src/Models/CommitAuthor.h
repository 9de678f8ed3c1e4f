#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// An author or co-author of a graph commit.
struct CommitAuthor
{
    // Fresh for every value built; copies keep it.
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> email;
    // The address of an avatar image.
    std::optional<QString> avatar;
    QDateTime date;

    // The same person at the same moment, whatever identifier or avatar each copy carries.
    friend bool operator==(const CommitAuthor &a, const CommitAuthor &b)
    {
        return a.name == b.name && a.email == b.email && a.date == b.date;
    }
};

inline size_t qHash(const CommitAuthor &author, size_t seed = 0) noexcept
{
    return qHashMulti(seed, author.name, author.email.has_value(), author.email.value_or(QString()));
}
