/*
 * Builds and destroys the QObject base; subclasses supply the checks.
 */
#include "Services/Updater.h"

Updater::Updater(QObject *parent) : QObject(parent) {}

Updater::~Updater() = default;
