#pragma once

#include <QtWidgets/QAbstractButton>


// A symbol-only button of the diff pane's header: the symbol in a fixed frame that is the whole
// hit area. Checked, it is drawn in the primary colour on an accent tile; otherwise secondary,
// and quaternary while disabled. The tooltip is its label.
class HeaderSymbolButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int symbolSize = 11;

    HeaderSymbolButton(const QString &symbol, QSize frame, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    // The colour the symbol is drawn in now.
    QColor symbolColor() const;

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QSize m_frame;
};
