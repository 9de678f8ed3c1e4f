#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class TButton;
class TSymbol;

// A diff that failed to load: what went wrong, and a button that tries again.
class DiffLoadErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit DiffLoadErrorView(QWidget *parent = nullptr);

    // Shown as it is: git's own words.
    void setErrorText(const QString &text);
    QString errorText() const;

    TSymbol *symbol() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    TButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryClicked();

private:
    void applyColors();

    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_text;
    TButton *m_retry;
};
