#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

// A header of the welcome sidebar: the title upper-cased and, when there is one of 1 or more, a
// count at the trailing edge.
class WelcomeSectionHeader : public QWidget
{
    Q_OBJECT

public:
    WelcomeSectionHeader(const QString &title, int topPadding, QWidget *parent = nullptr);

    void setCount(std::optional<int> count);
    QLabel *titleLabel() const { return m_title; }
    QLabel *countLabel() const { return m_count; }

private:
    void applyTheme();

    QLabel *m_title;
    QLabel *m_count;
};
