#pragma once

#include <QtWidgets/QWidget>

class ThemeEngine;

// A one-pixel line in the stroke colour across its layout: horizontal by default.
class Divider : public QWidget
{
    Q_OBJECT

public:
    // The engine may be null (the default tokens).
    explicit Divider(ThemeEngine *engine, QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
};
