#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

class AppearanceController;
class Preferences;

// The toolbar button that cycles the stored appearance: system → light → dark → system. It shows
// the stored choice (also when the settings write it) and applies every new one at once.
class AppearanceToggleButton : public QToolButton
{
    Q_OBJECT

public:
    // The controller may be null (nothing is applied).
    AppearanceToggleButton(Preferences &preferences, AppearanceController *controller, QWidget *parent = nullptr);

    // The stored text, unchanged; "system" when absent.
    QString storedValue() const;
    QString symbolName() const { return m_symbolName; }

    static QString symbolFor(const QString &value);
    static QString nextValue(const QString &value);

    static constexpr int symbolSize = 13;

private:
    void toggle();
    void refresh();

    Preferences &m_preferences;
    QPointer<AppearanceController> m_controller;
    QString m_symbolName;
};
