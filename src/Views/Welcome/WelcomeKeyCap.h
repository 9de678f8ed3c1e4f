#pragma once

#include <QtWidgets/QLabel>

// A key combination drawn as a small key: monospaced text on the raised colour with a hairline
// border. Text only; it binds nothing.
class WelcomeKeyCap : public QLabel
{
    Q_OBJECT

public:
    WelcomeKeyCap(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
