#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>


// Tovik's single-line text field: a QLineEdit without its frame, on the input fill with the
// TovikTextFieldStyle border, text in the foreground token.
class TovikTextField : public QLineEdit
{
    Q_OBJECT

public:
    // Paints with the theme of its window.
    explicit TovikTextField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyTheme();

};
