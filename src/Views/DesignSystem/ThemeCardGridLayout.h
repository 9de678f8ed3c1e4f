#pragma once

#include <QtCore/QList>
#include <QtWidgets/QLayout>

// The theme picker's grid: as many columns of 100 to 140 pixels as fit, 10 apart, centred; rows 10
// apart and 4 below the last. The columns follow the width on every resize.
class ThemeCardGridLayout : public QLayout
{
    Q_OBJECT

public:
    struct Columns
    {
        int count = 1;
        int width = 0;
        int leading = 0; // left offset that centres the columns
        friend bool operator==(const Columns &, const Columns &) = default;
    };

    static Columns columnsFor(int width);

    static constexpr int minimumColumnWidth = 100;
    static constexpr int maximumColumnWidth = 140;
    static constexpr int spacing = 10;
    static constexpr int bottomMargin = 4;

    explicit ThemeCardGridLayout(QWidget *parent = nullptr);
    ~ThemeCardGridLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    int rowHeight(int columnWidth) const;
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};
