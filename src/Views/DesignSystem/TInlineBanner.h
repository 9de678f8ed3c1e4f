#pragma once

#include "Models/ThemeTokens.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class TSymbol;

enum class TBannerKind { info, warn, error, success };

// A notice inside a view's content: a tinted, bordered box with the kind's symbol, a title and an
// optional second line. Texts are shown as given (callers localise them).
class TInlineBanner : public QWidget
{
    Q_OBJECT

public:
    TInlineBanner(TBannerKind kind, const QString &title, const std::optional<QString> &subtitle,
                  QWidget *parent = nullptr);

    // info, warn, error, success.
    static QList<TBannerKind> allKinds();
    static QString symbolName(TBannerKind kind);
    static QColor toneColor(TBannerKind kind, const ThemeTokens &tokens);
    // Read before the title by screen readers; not translated.
    static QString spokenName(TBannerKind kind);
    static QString accessibleNameFor(TBannerKind kind, const QString &title);

    TBannerKind kind() const { return m_kind; }
    void setKind(TBannerKind kind);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    const std::optional<QString> &subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString> &subtitle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void applyTexts();

    TBannerKind m_kind;
    QString m_title;
    std::optional<QString> m_subtitle;
    TSymbol *m_symbol;
    QLabel *m_titleLabel;
    QLabel *m_subtitleLabel;
};
