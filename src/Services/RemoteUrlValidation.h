#pragma once

#include <QtCore/QString>

// Checks a remote URL typed by the user before it reaches `git clone` or `git remote add`:
// throws GitServiceError::invalidInput when the URL is blank or would be read as an option.
// Changes nothing: the caller goes on with the URL as it was given.
void validateRemoteURL(const QString &url);
