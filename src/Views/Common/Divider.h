#pragma once

#include <QtWidgets/QWidget>

// A one-pixel line in the stroke colour of its window's theme across its layout: horizontal by
// default.
class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
};
