#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class TButton;
class TSymbol;

// What a file view shows in place of a file it cannot or will not show: a large symbol, a short
// title, an optional detail line and an optional button, centred in the pane.
class PreviewNotice : public QWidget
{
    Q_OBJECT

public:
    static constexpr int symbolSize = 32;

    PreviewNotice(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // The symbol in this colour instead of the secondary text colour.
    void setSymbolColor(std::optional<QColor> color);
    void setTitle(const QString &title);
    // An empty detail hides the line.
    void setDetail(const QString &detail);
    // A bordered button under the texts; the notice keeps it.
    TButton *addButton(const QString &text, const QString &toolTip);

    QString symbolName() const;
    QString title() const;
    QString detail() const;
    TButton *button() const { return m_button; }

private:
    void applyColors();

    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
    TButton *m_button = nullptr;
    std::optional<QColor> m_symbolColor;
};
