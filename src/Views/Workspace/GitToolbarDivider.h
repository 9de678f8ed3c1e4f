#pragma once

#include <QtWidgets/QWidget>

// The thin vertical line between groups of toolbar buttons.
class GitToolbarDivider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lineHeight = 28;

    explicit GitToolbarDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
