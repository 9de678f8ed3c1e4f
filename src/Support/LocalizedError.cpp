#include "Support/LocalizedError.h"

const char *LocalizedError::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = errorDescription().toUtf8();
    return m_what.constData();
}
