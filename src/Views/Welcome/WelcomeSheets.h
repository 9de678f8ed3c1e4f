#pragma once

#include <functional>

class QWidget;

// How the welcome views present the clone and initialise sheets on their window. The application
// passes presentCloneSheet/presentInitSheet with its services; tests record the calls.
struct WelcomeSheets
{
    std::function<void(QWidget *parent)> presentClone;
    std::function<void(QWidget *parent)> presentInit;
};
