#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;
class ThemeEngine;

// A compact count of added and deleted lines: "+12" then "-3", in the theme's addition and
// deletion colours; zero shows as "+0" and "-0".
class BranchDiffStatView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 4;

    // `engine` may be null: the built-in theme's colours are used then.
    BranchDiffStatView(qint64 additions, qint64 deletions, ThemeEngine *engine, QWidget *parent = nullptr);

    qint64 additions() const { return m_additions; }
    qint64 deletions() const { return m_deletions; }
    void setCounts(qint64 additions, qint64 deletions);

    QLabel *additionsLabel() const { return m_additionsLabel; }
    QLabel *deletionsLabel() const { return m_deletionsLabel; }

    // The current theme's colours of the two counts.
    static QColor additionsColor(const ThemeEngine *engine);
    static QColor deletionsColor(const ThemeEngine *engine);

private:
    void applyTheme();

    QPointer<ThemeEngine> m_engine;
    qint64 m_additions = 0;
    qint64 m_deletions = 0;
    QLabel *m_additionsLabel;
    QLabel *m_deletionsLabel;
};
