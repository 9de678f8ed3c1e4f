#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

class ThemeEngine;

// A search mode's toggle: a short label ("W", "RE") in an 18 × 18 square, bold on an accent tint
// while its mode is on, faint while off.
class SearchModeToggle final : public QAbstractButton
{
    Q_OBJECT

public:
    SearchModeToggle(const QString &label, ThemeEngine *engine, QWidget *parent = nullptr);

    static constexpr int side = 18;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ThemeEngine> m_engine;
};
