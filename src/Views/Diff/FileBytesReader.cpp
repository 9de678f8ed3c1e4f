#include "Views/Diff/FileBytesReader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QException>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

namespace {

// Carries a failed read to the view through the future; the view shows a placeholder.
class FileReadError : public QException
{
public:
    void raise() const override { throw *this; }
    FileReadError *clone() const override { return new FileReadError(*this); }
};

} // namespace

namespace FileBytes {

QByteArray readRegularFile(const QString &fullPath)
{
    if (!QFileInfo(fullPath).isFile())
        throw FileReadError();
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileReadError();
    return bytes;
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
