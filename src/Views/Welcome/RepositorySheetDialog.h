#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TButton;
class TInlineBanner;
class TSpinner;

// The frame the clone and initialise sheets share: a title and a line under it, a grid of
// labelled fields, an error banner while there is an error, and Cancel and the confirming button
// at the trailing edge. 500 px wide, its height following the content, on the panel colour.
// Escape and the close button do nothing while the sheet is busy.
class RepositorySheetDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 500;

    TButton *cancelButton() const { return m_cancel; }
    TButton *confirmButton() const { return m_confirm; }
    // Null while there is no error.
    TInlineBanner *errorBanner() const { return m_banner; }
    TSpinner *spinner() const { return m_spinner; }

    void reject() override;

protected:
    RepositorySheetDialog(const QString &title, const QString &subtitle, const QString &confirmTitle, QWidget *parent);

    // A row of the field grid: the label right-aligned against its field.
    void addFieldRow(const QString &label, QWidget *field);
    void addFieldRow(const QString &label, QHBoxLayout *fields);
    void showError(const std::optional<QString> &message);
    // Busy: Escape, the close button and Cancel do nothing, unless the work can be stopped: then
    // they still ask cancelRequested().
    void setBusy(bool busy, bool cancellable = false);
    bool isBusy() const { return m_busy; }
    // What Cancel does when the sheet is not busy; closes by default.
    virtual void cancelRequested();

private:
    void applyTheme();

    QLabel *m_title;
    QLabel *m_subtitle;
    QGridLayout *m_fields;
    QVBoxLayout *m_column;
    TInlineBanner *m_banner = nullptr;
    TSpinner *m_spinner;
    TButton *m_cancel;
    TButton *m_confirm;
    QList<QLabel *> m_labels;
    bool m_busy = false;
    bool m_cancellableWhileBusy = false;
};
