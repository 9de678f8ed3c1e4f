#pragma once

#include <QtWidgets/QLabel>

// Plain text that wraps at its maximum width and is no wider than its text. A word-wrapping QLabel
// placed with an alignment is asked for its height at the layout's full width and then given a
// narrower one, which cuts lines off; this one answers for the width it will really get.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
};
