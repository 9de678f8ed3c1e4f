#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <functional>

// Starts reading one file's whole bytes for a file view. The future fails when the file cannot be
// read; it never finishes on the GUI thread's time (the read runs on a worker or in git).
using FileBytesReader = std::function<QFuture<QByteArray>()>;

// Reads a git object's bytes, e.g. "<commit>:<path>" (the git service's readBlobData).
using BlobDataReader = std::function<QFuture<QByteArray>(const QString &object)>;

namespace FileBytes {

// The working tree's file at the full path, read on a worker, as git would store it: a symbolic
// link reads as the path it holds, never as what it points to. Only a regular file or a link is
// read: a folder, a named pipe or a device fails at once instead of blocking the worker.
FileBytesReader fromWorkingTree(const QString &fullPath);

// The object through git.
FileBytesReader fromObject(BlobDataReader reader, const QString &object);

// The synchronous read behind fromWorkingTree; throws a QException when the file cannot be read.
QByteArray readRegularFile(const QString &fullPath);

} // namespace FileBytes
