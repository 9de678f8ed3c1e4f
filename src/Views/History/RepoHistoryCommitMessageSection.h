#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QTextEdit;
class QToolButton;
class RepoGraphPaneViewModel;
class Scheduler;

// The selected commit's subject and body, read-only but selectable, over a row with the
// abbreviated hash and a button that copies the full hash. After a copy the button shows a check
// for a moment.
class RepoHistoryCommitMessageSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 copyCheckMilliseconds = 1500;

    // The graph model and the scheduler must outlive the section.
    RepoHistoryCommitMessageSection(RepoGraphPaneViewModel *graph, Scheduler &scheduler, QWidget *parent = nullptr);

    const QString &subject() const { return m_subject; }
    const QString &description() const { return m_description; }
    bool showCopyCheck() const { return m_showCopyCheck; }

    // Puts the selected commit's full hash on the clipboard; nothing changes when the clipboard
    // does not take it.
    void copyHash();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followSelection();
    void setShowCopyCheck(bool show);
    void fitEditors();
    void applyColors();

    QPointer<RepoGraphPaneViewModel> m_graph;
    Scheduler &m_scheduler;
    // The hash the texts were taken from; none while no commit is selected.
    std::optional<QString> m_textsKey;
    bool m_hasTexts = false;
    QString m_subject;
    QString m_description;
    bool m_showCopyCheck = false;

    QWidget *m_content;
    QTextEdit *m_subjectEditor;
    QTextEdit *m_bodyEditor;
    QLabel *m_hash;
    QToolButton *m_copy;
};
