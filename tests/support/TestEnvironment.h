#pragma once

#include <QtCore/QString>

// The process-wide test environment: an isolated HOME with its own git configuration, no system
// git configuration, a fixed author, committer and date (so commit hashes repeat), the offscreen
// Qt platform and preferences in a temporary file. Set once, before QApplication exists.
namespace TestEnvironment {

void setUp();
QString homeDirectory();

} // namespace TestEnvironment
