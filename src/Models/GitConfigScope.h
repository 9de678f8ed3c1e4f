#pragma once

#include <QtCore/QString>

// Which configuration file a read or write of a git setting addresses.
enum class GitConfigScope { system, global, local };

// The option of `git config` that selects the file: "--system", "--global" or "--local".
QString gitConfigScopeFlag(GitConfigScope scope);
