#pragma once

#include <QtWidgets/QAbstractButton>

class QLabel;
class TSymbol;

// One of the large cards of the welcome screen: a symbol, a title and a short subtitle on a
// rounded panel. The highlighted card has an accent symbol and a thicker accent border.
class WelcomeActionCard : public QAbstractButton
{
    Q_OBJECT

public:
    WelcomeActionCard(const QString &identifier, const QString &symbol, const QString &title,
                      const QString &subtitle, QWidget *parent = nullptr);

    QString identifier() const { return m_identifier; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QColor symbolColor() const;
    QColor borderColor() const;
    qreal borderWidth() const { return m_highlighted ? 2 : 1; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

    QSize sizeHint() const override { return {180, 130}; }

Q_SIGNALS:
    // The pointer came onto the card.
    void entered();

protected:
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QString m_identifier;
    bool m_highlighted = false;
    TSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_subtitle;
};
