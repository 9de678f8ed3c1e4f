/*
 * Digests file bytes with SHA-256 into the raw 32 bytes that LoadedConflict compares.
 */
#include "Models/LoadedConflict.h"

#include <QtCore/QCryptographicHash>

QByteArray LoadedConflict::digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}
