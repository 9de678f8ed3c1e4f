#pragma once

#include <QtCore/QStringList>

class QWidget;

// Every run of text the widget (its children included) draws when it paints, in the order drawn.
// A text laid out on several lines gives one entry per line, so a name that was broken or cut
// shows as its pieces.
QStringList drawnTexts(QWidget &widget);
