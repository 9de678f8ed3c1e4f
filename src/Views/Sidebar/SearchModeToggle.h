#pragma once

#include <QtWidgets/QAbstractButton>

// A search mode's toggle: a short label ("W", "RE") in an 18 × 18 square, bold on an accent tint
// while its mode is on, faint while off.
class SearchModeToggle final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SearchModeToggle(const QString &label, QWidget *parent = nullptr);

    static constexpr int side = 18;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
