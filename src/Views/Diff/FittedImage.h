#pragma once

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// An image drawn at the widget's full width, its height following from its aspect ratio.
class FittedImage : public QWidget
{
    Q_OBJECT

public:
    explicit FittedImage(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // The image's size in logical pixels (its pixels over its device pixel ratio).
    QSize imageSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
    QSize m_size;
    // The last scaled copy, kept while the width stays.
    mutable QPixmap m_scaled;
};
