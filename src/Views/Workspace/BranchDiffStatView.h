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
    BranchDiffStatView(int additions, int deletions, ThemeEngine *engine, QWidget *parent = nullptr);

    int additions() const { return m_additions; }
    int deletions() const { return m_deletions; }
    void setCounts(int additions, int deletions);

    QLabel *additionsLabel() const { return m_additionsLabel; }
    QLabel *deletionsLabel() const { return m_deletionsLabel; }

    // The current theme's colours of the two counts.
    static QColor additionsColor(const ThemeEngine *engine);
    static QColor deletionsColor(const ThemeEngine *engine);

private:
    void applyTheme();

    QPointer<ThemeEngine> m_engine;
    int m_additions = 0;
    int m_deletions = 0;
    QLabel *m_additionsLabel;
    QLabel *m_deletionsLabel;
};
