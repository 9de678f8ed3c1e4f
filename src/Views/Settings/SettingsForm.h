#pragma once

#include <QtWidgets/QScrollArea>

class QFormLayout;
class QVBoxLayout;

// The grouped form of a settings tab: sections from top to bottom in a scroll area, each an
// optional header above a rounded panel. A section holds either label/control rows or a column
// of free content.
class SettingsForm : public QScrollArea
{
    Q_OBJECT

public:
    explicit SettingsForm(QWidget *parent = nullptr);

    // An empty header shows none.
    QFormLayout *addSection(const QString &header = QString());
    QVBoxLayout *addColumnSection(const QString &header = QString());
    // A row of a section: the label on the left, the control at the right edge at its own width,
    // or filling the rest of the row.
    enum class FieldWidth { natural, fill };
    static void addRow(QFormLayout *section, const QString &label, QWidget *field,
                       FieldWidth width = FieldWidth::natural);
    // Closes the column, so that the sections keep their height when the window grows.
    void finish();

    QWidget *content() const { return m_content; }

private:
    QWidget *addPanel(const QString &header);

    QWidget *m_content;
    QVBoxLayout *m_column;
};
