#pragma once

#include <QtCore/QString>

#include <exception>

// The text a user reads for any caught error: a LocalizedError's own description, else what()
// as UTF-8.
QString errorDescription(const std::exception &error);
