#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

class ThemeEngine;

// A key combination drawn as a small key: monospaced text on the raised colour with a hairline
// border. Text only; it binds nothing.
class WelcomeKeyCap : public QLabel
{
    Q_OBJECT

public:
    WelcomeKeyCap(const QString &text, ThemeEngine *engine, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ThemeEngine> m_engine;
};
