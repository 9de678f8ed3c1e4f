#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

class ThemeEngine;

// Tovik's single-line text field: a QLineEdit without its frame, on the input fill with the
// TovikTextFieldStyle border, text in the foreground token.
class TovikTextField : public QLineEdit
{
    Q_OBJECT

public:
    // The engine may be null (the default tokens).
    explicit TovikTextField(QWidget *parent = nullptr);
    explicit TovikTextField(ThemeEngine *engine, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyTheme();

    QPointer<ThemeEngine> m_engine;
};
