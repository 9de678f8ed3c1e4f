#pragma once

#include "Models/AppInfo.h"

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QTextBrowser;

// The content of the About window: the program's icon, name, version and build, its copyright
// notice and, in a scrolling area, the open-source credits. Keeps no state; the window makes a
// new one each time it opens.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    // `credits` is the credits document as HTML, or none when it could not be loaded. A null
    // icon shows none.
    AboutWindow(const AppInfo &info, const std::optional<QString> &credits, const QIcon &icon,
                QWidget *parent = nullptr);

    // Reads the credits document; never fails outward: a missing or unreadable document is logged
    // and gives none.
    static std::optional<QString> loadCredits(const QString &path = QStringLiteral(":/Credits.html"));
    // The program's own SVG icon, else the application's window icon (null when neither exists).
    static QIcon applicationIcon();

    static constexpr int iconSize = 96;

    QLabel *iconLabel() const { return m_icon; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *copyrightLabel() const { return m_copyright; }
    QLabel *acknowledgementsLabel() const { return m_acknowledgements; }
    QTextBrowser *creditsView() const { return m_credits; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recolour();

    QLabel *m_icon = nullptr;
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_copyright = nullptr;
    QLabel *m_acknowledgements;
    QWidget *m_creditsPanel;
    QTextBrowser *m_credits;
    bool m_hasCredits;
};
