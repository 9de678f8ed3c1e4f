#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class TSpinner;

// A pane's content while it loads: a turning spinner over a short text, centred in the pane.
class TLoadingState : public QWidget
{
    Q_OBJECT

public:
    explicit TLoadingState(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    void applyColors();

    TSpinner *m_spinner;
    QLabel *m_label;
};
