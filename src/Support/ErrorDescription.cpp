#include "Support/ErrorDescription.h"

#include "Support/LocalizedError.h"

QString errorDescription(const std::exception &error)
{
    if (const auto *localized = dynamic_cast<const LocalizedError *>(&error))
        return localized->errorDescription();
    return QString::fromUtf8(error.what());
}
