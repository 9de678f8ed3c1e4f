#pragma once

#include <QtCore/QString>

// Folders of the source tree that tests read from.
QString testFixturesDir();
QString testSupportDir();
