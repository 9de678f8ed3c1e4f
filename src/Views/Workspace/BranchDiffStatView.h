#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// A compact count of added and deleted lines: "+12" then "-3", in the theme's addition and
// deletion colours; zero shows as "+0" and "-0".
class BranchDiffStatView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 4;

    // The colours are those of the window's theme, the built-in theme's while it has none.
    BranchDiffStatView(qint64 additions, qint64 deletions, QWidget *parent = nullptr);

    qint64 additions() const { return m_additions; }
    qint64 deletions() const { return m_deletions; }
    void setCounts(qint64 additions, qint64 deletions);

    QLabel *additionsLabel() const { return m_additionsLabel; }
    QLabel *deletionsLabel() const { return m_deletionsLabel; }

private:
    void applyTheme();

    qint64 m_additions = 0;
    qint64 m_deletions = 0;
    QLabel *m_additionsLabel;
    QLabel *m_deletionsLabel;
};
