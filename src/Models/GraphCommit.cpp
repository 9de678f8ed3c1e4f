/*
 * Spells a ref type as its case name, which GraphRef::id() puts before the colon, so changing a
 * text changes those identities.
 */
#include "Models/GraphCommit.h"

using namespace Qt::StringLiterals;

QString graphRefTypeName(GraphRefType type)
{
    switch (type) {
    case GraphRefType::localBranch:
        return u"localBranch"_s;
    case GraphRefType::remoteBranch:
        return u"remoteBranch"_s;
    case GraphRefType::tag:
        return u"tag"_s;
    }
    return {};
}
