#pragma once

#include "Views/DesignSystem/TButtonStyle.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

class TSpinner;

// Tovik's push button, painted from a TButtonStyle and the design tokens. Everything else is a
// QPushButton: clicked, default and auto-default buttons in dialogs, Return, Escape and Space.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    // Paints with the theme of its window.
    TButton(const QString &text, TButtonKind kind, QWidget *parent = nullptr);

    const TButtonStyle &buttonStyle() const { return m_style; }
    void setButtonStyle(const TButtonStyle &style);
    TButtonKind kind() const { return m_style.kind; }
    void setKind(TButtonKind kind);
    TButtonSize buttonSize() const { return m_style.size; }
    void setButtonSize(TButtonSize size);
    const std::optional<QString> &kbdHint() const { return m_style.kbdHint; }
    void setKbdHint(const std::optional<QString> &hint);
    bool isLoading() const { return m_style.isLoading; }
    void setLoading(bool loading);
    // A symbol (resources/icons/symbols) before the label, tinted like the label; empty: none.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);

    static constexpr int symbolSpacing = 5;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    QFont labelFont() const;
    QSize chipSize() const;
    QSize labelRowSize() const;
    int symbolSize() const;

    TButtonStyle m_style;
    TSpinner *m_spinner;
    QString m_symbol;
    // Tab focus shows a ring; focus from a click does not.
    bool m_focusFromKeyboard = false;
};
