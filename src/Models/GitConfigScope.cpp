/*
 * Maps a configuration scope to its git option; a value outside the three cases gives a null
 * string.
 */
#include "Models/GitConfigScope.h"

using namespace Qt::StringLiterals;

QString gitConfigScopeFlag(GitConfigScope scope)
{
    switch (scope) {
    case GitConfigScope::system:
        return u"--system"_s;
    case GitConfigScope::global:
        return u"--global"_s;
    case GitConfigScope::local:
        return u"--local"_s;
    }
    return {};
}
