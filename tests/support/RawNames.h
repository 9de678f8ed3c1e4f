#pragma once

#include "support/TempRepo.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

// Files of a test repository named by bytes that need not be UTF-8: Qt's file names are text,
// and such a name does not survive the round trip.

inline std::string rawPath(const TempRepo &repo, const QByteArray &name)
{
    return QFile::encodeName(repo.path()).toStdString() + '/' + name.toStdString();
}

inline void writeRaw(const TempRepo &repo, const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(rawPath(repo, name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

inline std::optional<QByteArray> readRaw(const TempRepo &repo, const QByteArray &name)
{
    const int fd = ::open(rawPath(repo, name).c_str(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, qsizetype(got));
    ::close(fd);
    return bytes;
}

inline bool existsRaw(const TempRepo &repo, const QByteArray &name)
{
    struct stat info;
    return ::stat(rawPath(repo, name).c_str(), &info) == 0;
}
