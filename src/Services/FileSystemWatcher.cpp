#include "Services/FileSystemWatcher.h"

void FileSystemWatcher::stop()
{
}
