#pragma once

#include "Views/Welcome/WelcomeSheets.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class AppViewModel;
class KeybindingStore;
class QLabel;
class WelcomeActionCard;
class WelcomeKeyCap;

// The welcome screen's main area: the heading over a faint tiled background, the three action
// cards (open, clone, initialise) and a row of key hints.
class WelcomeDetailView : public QWidget
{
    Q_OBJECT

public:
    WelcomeDetailView(AppViewModel &app, WelcomeSheets sheets, QWidget *parent = nullptr);

    QList<WelcomeActionCard *> cards() const { return m_cards; }
    WelcomeActionCard *card(const QString &identifier) const;
    QString focusedCard() const { return m_focusedCard; }

    // The hint row: key caps, each followed by the word it stands for, then the drag hint.
    WelcomeKeyCap *keyCap(int index) const { return m_keyCaps.value(index); }
    QLabel *hintWord(int index) const { return m_hintWords.value(index); }

    // The program's shortcuts, which the key hints show and follow; without them the hints show
    // the default bindings. The store must outlive the view.
    void setKeyBindings(KeybindingStore *bindings);

    // The background tile; a null pixmap paints only the window colour.
    static QPixmap tileImage();
    void setTileImage(const QPixmap &tile);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setFocusedCard(const QString &identifier);
    void runCard(const QString &identifier);
    void applyTheme();
    void showKeyHints();

    QPointer<AppViewModel> m_app;
    WelcomeSheets m_sheets;
    QPointer<KeybindingStore> m_bindings;
    QPixmap m_tile;
    QString m_focusedCard;
    QList<WelcomeActionCard *> m_cards;
    QList<QWidget *> m_rules;
    QLabel *m_tagline;
    QLabel *m_title;
    QLabel *m_subtitle;
    QList<QLabel *> m_hintWords;
    QList<WelcomeKeyCap *> m_keyCaps;
    QLabel *m_hintDot;
};
