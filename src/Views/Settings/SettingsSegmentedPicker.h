#pragma once

#include <QtWidgets/QWidget>

class QButtonGroup;
class QToolButton;

// A choice among a few values shown side by side, exactly one of them checked. The checked one
// takes the selection colours, so it stands out in a dark palette too.
class SettingsSegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSegmentedPicker(QWidget *parent = nullptr);

    QToolButton *addSegment(int id, const QString &text, const QString &objectName);
    QToolButton *segment(int id) const;
    int currentId() const;
    // Shows the value; reports nothing.
    void setCurrentId(int id);

Q_SIGNALS:
    // The user chose a segment.
    void idClicked(int id);

private:
    void recolour();

    QButtonGroup *m_group;
};
