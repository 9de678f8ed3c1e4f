#pragma once

#include <QtCore/QString>

// Whether a working-tree file may be handed to the desktop's default application. A cloned
// repository can hold launchers and programs: a desktop entry, an executable, a Windows or Java
// program would run rather than open. Those are refused; text (scripts included), images and
// documents are not. The type is read from content and name, links followed.
bool mayOpenWithDefaultApplication(const QString &absolutePath);
