#pragma once

#include "Views/DesignSystem/ForegroundStyle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <optional>

class QFormLayout;
class QLabel;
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
    // A hint under the control of the row before it: a caption in the secondary colour.
    QLabel *addHint(QFormLayout *section, const QString &text);
    // Colours a label's text at a strength of the form's text colour, now and whenever the form
    // turns light or dark.
    void setForeground(QLabel *label, ForegroundLevel level);
    // The last section of a tab: a model's error message, unchanged, in red. It is shown only
    // while there is a message (an empty one included); see showError.
    QLabel *addErrorSection(const QString &objectName);
    static void showError(QLabel *errorText, const std::optional<QString> &message);
    // The theme's red, from the widget's window.
    static QColor errorColor(const QWidget *widget);
    // Colours a label's text in the error colour, now and whenever the theme changes.
    void setErrorColour(QLabel *label);
    // The section (header and panel) that holds a section's layout, to show or hide it whole.
    static QWidget *sectionOf(QLayout *sectionLayout);

    // Closes the column, so that the sections keep their height when the window grows.
    void finish();

    QWidget *content() const { return m_content; }

private:
    QWidget *addPanel(const QString &header);
    void recolourLabels();

    QWidget *m_content;
    QVBoxLayout *m_column;
    QList<std::pair<QPointer<QLabel>, ForegroundLevel>> m_styledLabels;
    QList<QPointer<QLabel>> m_errorLabels;
};
