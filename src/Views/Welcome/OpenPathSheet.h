#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

// Asks for a repository path typed by hand. Open is enabled once the text holds more than spaces
// and tabs; the path is passed on trimmed of them and otherwise as typed ("~" stays "~").
class OpenPathSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 400;

    explicit OpenPathSheet(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The sheet has closed; the path is trimmed and never empty.
    void pathSubmitted(const QString &path);

private:
    void submit();

    QLineEdit *m_field;
    QPushButton *m_open;
    QPushButton *m_cancel;
};
