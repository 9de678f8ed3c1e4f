#include "Support/ToastErrorText.h"

#include "Support/ErrorDescription.h"
#include "Support/LogRedaction.h"

QString toastErrorText(const std::exception &error)
{
    return removeUserInfo(errorDescription(error));
}
