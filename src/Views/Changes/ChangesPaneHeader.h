#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

class ChangesPaneViewModel;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;

// The strip above the changes lists: the filter button, the list/tree switch and "Discard All",
// then the filter field while filtering, then a divider.
class ChangesPaneHeader : public QWidget
{
    Q_OBJECT

public:
    // The model must outlive the header. Its icons take the colours of its window's theme.
    ChangesPaneHeader(ChangesPaneViewModel *viewModel, QWidget *parent = nullptr);

    QToolButton *filterButton() const { return m_filterButton; }
    QToolButton *listButton() const { return m_listButton; }
    QToolButton *treeButton() const { return m_treeButton; }
    QToolButton *discardAllButton() const { return m_discardAll; }
    // Present only while the filter is shown.
    QLineEdit *filterField() const { return m_field; }
    // The open "Discard All Changes" confirmation, if any.
    QMessageBox *discardAllConfirmation() const { return m_confirmation; }

private:
    void searchActiveChanged(bool active);
    void updateDisplayMode();
    void updateDiscardEnabled();
    void confirmDiscardAll();
    void applyTheme();

    QPointer<ChangesPaneViewModel> m_viewModel;
    QVBoxLayout *m_column;
    QToolButton *m_filterButton;
    QWidget *m_switch;
    QButtonGroup *m_modes;
    QToolButton *m_listButton;
    QToolButton *m_treeButton;
    QToolButton *m_discardAll;
    QPointer<QWidget> m_fieldRow;
    QPointer<QLineEdit> m_field;
    QPointer<QMessageBox> m_confirmation;
};
