#pragma once

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

class ChangesPaneViewModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The commit form at the foot of the changes pane: Amend and Commit and Push, the subject with its
// live counter, the description and the submit button, plus the question whether an amended commit
// that was already pushed may be force-pushed. Every value lives in the model.
class ChangesPaneCommit : public QWidget
{
    Q_OBJECT

public:
    // How long a subject is, for the counter and its colours: grapheme clusters of the untrimmed
    // text.
    enum class SubjectLength { withinLimit, overLimit, farOverLimit };
    static qsizetype subjectLength(const QString &subject);
    static SubjectLength subjectLengthKind(qsizetype length);

    // The model must outlive the form. Its colours and fonts are the theme of its window's.
    ChangesPaneCommit(ChangesPaneViewModel *viewModel, QWidget *parent = nullptr);

    QCheckBox *amendBox() const { return m_amend; }
    QCheckBox *pushBox() const { return m_push; }
    QLineEdit *subjectField() const { return m_subject; }
    QLabel *counter() const { return m_counter; }
    QPlainTextEdit *descriptionEditor() const { return m_description; }
    QPushButton *submitButton() const { return m_submit; }
    // The open "Force Push Required" question, if any.
    QMessageBox *forcePushAlert() const { return m_alert; }

    // The colours the counter and the subject text are painted with now.
    QColor counterColor() const;
    QColor subjectTextColor() const;

private:
    void repoStateChanged();
    void updateSubject();
    void updateSubmit();
    void pendingAmendPushChanged(bool pending);
    void applyTheme();

    QPointer<ChangesPaneViewModel> m_viewModel;
    QCheckBox *m_amend;
    QCheckBox *m_push;
    QLineEdit *m_subject;
    QLabel *m_counter;
    QWidget *m_descriptionBox;
    QPlainTextEdit *m_description;
    QPushButton *m_submit;
    QPointer<QMessageBox> m_alert;
    bool m_wasClean = true;
    bool m_pendingShown = false;
};
