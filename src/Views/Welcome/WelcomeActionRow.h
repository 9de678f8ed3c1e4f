#pragma once

#include <QtWidgets/QAbstractButton>

// An action of the welcome sidebar: symbol, title and an optional key hint, the whole row one
// click target. The hint is text only.
class WelcomeActionRow : public QAbstractButton
{
    Q_OBJECT

public:
    WelcomeActionRow(const QString &symbol, const QString &title, const QString &hint, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_hint;
};
