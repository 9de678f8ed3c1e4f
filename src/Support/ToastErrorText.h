#pragma once

#include <QtCore/QString>

#include <exception>

// An error's description for a toast: the text the user would read, with the user-info of every
// URL removed, so a token in a remote URL is never shown on screen.
QString toastErrorText(const std::exception &error);
