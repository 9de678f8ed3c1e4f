#pragma once

#include <QtCore/QString>

class QWidget;

// Renders a widget as it stands into <build>/screenshots/<name>.png (the test programs live in
// <build>/tests), for a person to look at. Returns nothing: a picture is not an assertion.
void saveScreenshot(QWidget &widget, const QString &name);
