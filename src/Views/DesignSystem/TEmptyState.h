#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class TSymbol;

// The placeholder of a pane or list with nothing to show: a tile with the tray symbol, a heading, a
// short text and the caller's call to action, in a centred column. Texts are shown as given.
class TEmptyState : public QWidget
{
    Q_OBJECT

public:
    // cta may be null; otherwise it is placed under the text and reparented, its look its own.
    TEmptyState(const QString &heading, const QString &prose, QWidget *cta, QWidget *parent = nullptr);

    static QString accessibleNameFor(const QString &heading, const QString &prose);
    // "New York", with a serif face of the desktop where it is missing.
    static QFont headingFont();

    QString heading() const;
    QString prose() const;
    QWidget *cta() const { return m_cta; }

    static constexpr int proseMaximumWidth = 280;

private:
    void applyTheme();

    TSymbol *m_tile;
    QLabel *m_heading;
    QLabel *m_prose;
    QWidget *m_cta;
};
