#pragma once

#include "Models/CommitEntry.h"

#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class CreateTagSheetModel;
class DisclosureGroup;
class QLabel;
class QListView;
class TButton;
class TSpinner;
class TovikTextField;

// The window in which the user names a new tag, may add a message and may pick one of the last
// 50 commits to tag (the current HEAD otherwise). It checks the name; on submit it closes and
// reports the three values with createRequested, and Cancel and Escape close it with rejected.
// It creates nothing. Its model lists the commits; a list that arrives after the window closed
// is dropped.
class CreateTagSheet final : public QDialog
{
    Q_OBJECT

public:
    // The window owns the model and starts its load.
    explicit CreateTagSheet(std::unique_ptr<CreateTagSheetModel> model, QWidget *parent = nullptr);

    static constexpr int sheetWidth = 480;
    static constexpr int pickerHeight = 160;

    // Why the trimmed name is refused ("Invalid tag name: " and every broken rule), or none.
    static std::optional<QString> rejectionFor(const QString &trimmedName);

    CreateTagSheetModel &model() const { return *m_model; }
    bool isLoadingCommits() const;
    const QList<CommitEntry> &commits() const;
    const std::optional<CommitEntry> &selectedCommit() const;
    const std::optional<QString> &validationErrorMessage() const { return m_validationErrorMessage; }

    TovikTextField *nameField() const { return m_nameField; }
    TovikTextField *messageField() const { return m_messageField; }
    DisclosureGroup *advancedGroup() const { return m_advanced; }
    QListView *picker() const { return m_picker; }
    QLabel *validationLabel() const { return m_validation; }
    TButton *cancelButton() const { return m_cancel; }
    TButton *createButton() const { return m_create; }

    void submit();
    // Row 0 is "Current HEAD".
    void selectPickerRow(int row);

Q_SIGNALS:
    // At most once per sheet, after it has closed. The trimmed name; the full hash of the picked
    // commit, none for HEAD; the trimmed message, none when blank (a lightweight tag).
    void createRequested(const QString &name, const std::optional<QString> &hash,
                         const std::optional<QString> &message);

protected:
    void changeEvent(QEvent *event) override;

private:
    void nameEdited();
    void updateSelectionSummary();
    void updateState();
    void applyTheme();

    CreateTagSheetModel *m_model;
    std::optional<QString> m_validationErrorMessage;
    bool m_hasCreated = false;

    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_nameLabel;
    TovikTextField *m_nameField;
    DisclosureGroup *m_advanced;
    QLabel *m_messageLabel;
    TovikTextField *m_messageField;
    QLabel *m_commitLabel;
    QWidget *m_loadingRow;
    TSpinner *m_spinner;
    QLabel *m_loadingLabel;
    QWidget *m_pickerFrame;
    QListView *m_picker;
    QWidget *m_summary;
    QLabel *m_summaryArrow;
    QLabel *m_summaryHash;
    QLabel *m_summarySubject;
    QLabel *m_validation;
    TButton *m_cancel;
    TButton *m_create;
};
