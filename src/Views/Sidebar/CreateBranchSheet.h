#pragma once

#include "Models/BranchNameValidator.h"
#include "Models/LocalChangesOption.h"

#include <QtWidgets/QDialog>

#include <optional>

class DisclosureGroup;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class TButton;
class TovikTextField;

// The window in which the user names a new branch, chooses whether to check it out and what to
// do with uncommitted changes. It cleans the name while it is typed and shows the first broken
// rule; on submit it closes and reports the name and the two choices with createRequested, and
// Cancel and Escape close it with rejected. It runs no git.
class CreateBranchSheet final : public QDialog
{
    Q_OBJECT

public:
    // The start point is shown as given.
    explicit CreateBranchSheet(const QString &startPoint, QWidget *parent = nullptr);

    static constexpr int sheetWidth = 400;

    // Spaces become the replacement; "~^:\?*[]", control and format characters and DEL go;
    // leading "." and "-" go. The end of the text and doubled "." or "/" are left alone.
    static QString sanitize(const QString &text, const QString &spaceReplacement);
    // The same with the replacement the settings hold now.
    static QString sanitize(const QString &text);
    // What submit hands on for a sanitised name: its ends trimmed of ".", "-" and "/", doubled
    // "." and "/" made single and one ".lock" ending dropped; none when that breaks a rule.
    static std::optional<QString> cleanedForCreate(const QString &branchName);
    // The hint for the first broken rule; none when there is none or it has no hint.
    static std::optional<QString> hintFor(const QList<BranchNameValidator::ValidationError> &errors);

    QString branchName() const;
    const QList<BranchNameValidator::ValidationError> &validationErrors() const { return m_validationErrors; }
    std::optional<QString> validationHint() const;
    bool checkoutAfterCreate() const;
    LocalChangesOption localChanges() const;

    TovikTextField *nameField() const { return m_nameField; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *counterLabel() const { return m_counter; }
    DisclosureGroup *advancedGroup() const { return m_advanced; }
    QCheckBox *checkoutToggle() const { return m_checkoutToggle; }
    QRadioButton *localChangesButton(LocalChangesOption option) const;
    TButton *cancelButton() const { return m_cancel; }
    TButton *createButton() const { return m_create; }

    void submit();

Q_SIGNALS:
    // At most once per sheet, after it has closed.
    void createRequested(const QString &name, bool checkout, LocalChangesOption localChanges);

protected:
    void changeEvent(QEvent *event) override;

private:
    void liveCheck(const QString &text);
    void updateState();
    void applyTheme();

    QList<BranchNameValidator::ValidationError> m_validationErrors;
    bool m_hasCreated = false;

    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_startLabel;
    QLabel *m_startSymbol;
    QLabel *m_startName;
    QLabel *m_nameLabel;
    TovikTextField *m_nameField;
    QLabel *m_hint;
    QLabel *m_counter;
    DisclosureGroup *m_advanced;
    QCheckBox *m_checkoutToggle;
    QLabel *m_localChangesLabel;
    QButtonGroup *m_localChangesGroup;
    TButton *m_cancel;
    TButton *m_create;
};
