#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

struct ThemeColors;

// The kind of a toast: it fixes the icon, the icon's colour and how long callers show it.
enum class ToastType { notice, warning, error };

QString toastSymbolName(ToastType type);
// The current theme's toast colour of the kind.
QColor toastColor(ToastType type, const ThemeColors &colors);
// Seconds: 3, 4 and 5. Every caller shows a kind for its own duration.
double toastDuration(ToastType type);
