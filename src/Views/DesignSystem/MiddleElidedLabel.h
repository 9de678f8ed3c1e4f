#pragma once

#include <QtWidgets/QWidget>

// One line of plain text that, when too long, is shortened in its middle so that its start and
// its end stay visible (a file path keeps its folder and its name).
class MiddleElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit MiddleElidedLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
};
