#pragma once

#include "Views/Common/FileChooser.h"

#include <QtWidgets/QWidget>

class QLineEdit;
class QPushButton;

// A settings field that holds the path of a file, with a Browse button that picks the file in the
// open dialog. The owner binds it to a model field: setText shows the field, textEdited reports
// what the user typed or chose. Nothing is checked or saved here.
class SettingsPathRow : public QWidget
{
    Q_OBJECT

public:
    // `label` is shown as given (already localised) and names the row's two controls.
    SettingsPathRow(const QString &label, const QString &startDir, FileChooser chooser, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString startDir() const { return m_startDir; }
    QLineEdit *field() const { return m_field; }
    QPushButton *browseButton() const { return m_browse; }

    QString text() const;
    // Leaves the field (and its cursor) alone when it already shows the text.
    void setText(const QString &text);
    // How a chosen file's path is written into the field; unchanged unless set.
    void setChosenPathFormat(std::function<QString(const QString &)> format);

    // Opens the dialog at startDir; a chosen file replaces the whole text, Cancel changes nothing.
    void browse();

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    QString m_label;
    QString m_startDir;
    FileChooser m_chooser;
    std::function<QString(const QString &)> m_format;
    QLineEdit *m_field;
    QPushButton *m_browse;
};
