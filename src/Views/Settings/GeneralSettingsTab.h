#pragma once

#include "Views/Settings/SettingsForm.h"

#include <QtCore/QPointer>

class GeneralSettingsViewModel;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The General tab: a form whose controls write the model's fields at once and do nothing else.
// Ranges are enforced and values stored only when the window applies.
class GeneralSettingsTab : public SettingsForm
{
    Q_OBJECT

public:
    explicit GeneralSettingsTab(GeneralSettingsViewModel *model, QWidget *parent = nullptr);

    QComboBox *languagePicker() const { return m_language; }
    QLineEdit *autoFetchIntervalField() const { return m_interval; }
    QCheckBox *autoPruneToggle() const { return m_autoPrune; }
    QComboBox *branchSpacePicker() const { return m_branchSpace; }
    QLineEdit *initMessageField() const { return m_initMessage; }
    QLineEdit *initDescriptionField() const { return m_initDescription; }
    QComboBox *initFilePicker() const { return m_initFile; }
    QComboBox *largeFileSizePicker() const { return m_largeFileSize; }
    QComboBox *largeFileLinesPicker() const { return m_largeFileLines; }

private:
    void showModel();
    void showInterval();

    QPointer<GeneralSettingsViewModel> m_model;
    QComboBox *m_language;
    QLineEdit *m_interval;
    QCheckBox *m_autoPrune;
    QComboBox *m_branchSpace;
    QLineEdit *m_initMessage;
    QLineEdit *m_initDescription;
    QComboBox *m_initFile;
    QComboBox *m_largeFileSize;
    QComboBox *m_largeFileLines;
};
