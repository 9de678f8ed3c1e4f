/*
 * Builds deferred reads: each function only captures what it needs, and reading starts when the
 * reader is called. Working tree reads run on the global thread pool and report failure by
 * exception, which the future carries to whoever awaits it.
 */
#include "Views/Diff/FileBytesReader.h"

#include "Support/RegularFile.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QException>
#include <QtCore/QThreadPool>

namespace {

// Carries a failed read to the view through the future; the view shows a placeholder.
class FileReadError : public QException
{
public:
    // QtConcurrent keeps a clone and raises it in the waiting thread; both overrides are needed to
    // keep the concrete type.
    void raise() const override { throw *this; }
    FileReadError *clone() const override { return new FileReadError(*this); }
};

} // namespace

namespace FileBytes {

QByteArray readRegularFile(const QString &fullPath)
{
    std::optional<QByteArray> bytes = readWorkingTreeContent(fullPath);
    if (!bytes)
        throw FileReadError();
    return std::move(*bytes);
}

FileBytesReader fromWorkingTree(const QString &fullPath)
{
    return [fullPath] { return QtConcurrent::run(QThreadPool::globalInstance(), readRegularFile, fullPath); };
}

FileBytesReader fromObject(BlobDataReader reader, const QString &object)
{
    return [reader = std::move(reader), object] { return reader(object); };
}

} // namespace FileBytes
