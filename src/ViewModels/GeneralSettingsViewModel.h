#pragma once

#include "Models/EmptyRepoInitFile.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class AppearanceController;
class LocalizationManager;
class Preferences;
class ThemeEngine;

// The General settings (and the appearance choice of the Appearance tab) as the settings window
// edits them: the fields hold edits unchecked, apply() clamps, reports and stores all ten and puts
// appearance and language into effect, revert() goes back to the values last read or applied.
// Reads the store when made and on reload(). GUI thread.
class GeneralSettingsViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(qint64 autoFetchInterval READ autoFetchInterval WRITE setAutoFetchInterval
                   NOTIFY autoFetchIntervalChanged)
    Q_PROPERTY(bool autoPrune READ autoPrune WRITE setAutoPrune NOTIFY autoPruneChanged)
    Q_PROPERTY(QString branchSpaceReplacement READ branchSpaceReplacement WRITE setBranchSpaceReplacement
                   NOTIFY branchSpaceReplacementChanged)
    Q_PROPERTY(qint64 largeFileSizeMB READ largeFileSizeMB WRITE setLargeFileSizeMB NOTIFY largeFileSizeMBChanged)
    Q_PROPERTY(qint64 largeFileLineCountK READ largeFileLineCountK WRITE setLargeFileLineCountK
                   NOTIFY largeFileLineCountKChanged)
    Q_PROPERTY(QString emptyRepoInitMessage READ emptyRepoInitMessage WRITE setEmptyRepoInitMessage
                   NOTIFY emptyRepoInitMessageChanged)
    Q_PROPERTY(QString emptyRepoInitDesc READ emptyRepoInitDesc WRITE setEmptyRepoInitDesc
                   NOTIFY emptyRepoInitDescChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged)

public:
    // The ten values as last read or applied.
    struct Snapshot
    {
        QString appearance;
        QString language;
        qint64 autoFetchInterval = 0;
        bool autoPrune = true;
        QString branchSpaceReplacement;
        qint64 largeFileSizeMB = 0;
        qint64 largeFileLineCountK = 0;
        QString emptyRepoInitMessage;
        QString emptyRepoInitDesc;
        EmptyRepoInitFile emptyRepoInitFile = EmptyRepoInitFile::readme;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // Reads the ten keys and applies the stored appearance. Without an appearance controller or a
    // theme engine, those effects are skipped; the language goes to the given manager.
    GeneralSettingsViewModel(Preferences &defaults, AppearanceController *appearanceController,
                             LocalizationManager &localization, ThemeEngine *themeEngine,
                             QObject *parent = nullptr);
    ~GeneralSettingsViewModel() override;

    QString appearance() const { return m_current.appearance; }
    QString language() const { return m_current.language; }
    qint64 autoFetchInterval() const { return m_current.autoFetchInterval; }
    bool autoPrune() const { return m_current.autoPrune; }
    QString branchSpaceReplacement() const { return m_current.branchSpaceReplacement; }
    qint64 largeFileSizeMB() const { return m_current.largeFileSizeMB; }
    qint64 largeFileLineCountK() const { return m_current.largeFileLineCountK; }
    QString emptyRepoInitMessage() const { return m_current.emptyRepoInitMessage; }
    QString emptyRepoInitDesc() const { return m_current.emptyRepoInitDesc; }
    EmptyRepoInitFile emptyRepoInitFile() const { return m_current.emptyRepoInitFile; }

    // Each stores the value as given: no range check, nothing written.
    void setAppearance(const QString &value);
    void setLanguage(const QString &value);
    void setAutoFetchInterval(qint64 value);
    void setAutoPrune(bool value);
    void setBranchSpaceReplacement(const QString &value);
    void setLargeFileSizeMB(qint64 value);
    void setLargeFileLineCountK(qint64 value);
    void setEmptyRepoInitMessage(const QString &value);
    void setEmptyRepoInitDesc(const QString &value);
    void setEmptyRepoInitFile(EmptyRepoInitFile value);

    Snapshot original() const { return m_original; }
    Snapshot snapshot() const { return m_current; }
    bool hasChanges() const { return m_current != m_original; }

    void apply();
    void revert();
    // Reads the ten keys again: the window shows what is stored each time it opens.
    void reload();
    void applyAppearance();
    void applyLanguage();

    // Read the given store anew on every call, whether or not a model exists.
    static qint64 largeFileSizeLimitBytes(const Preferences &defaults);
    static qint64 largeFileLineLimit(const Preferences &defaults);
    static bool autoPruneEnabled(const Preferences &defaults);
    static QString defaultEmptyRepoInitDescription();
    static EmptyRepoInitFile currentEmptyRepoInitFile(const Preferences &defaults);
    // The two-letter code of the current locale's language; "en" for the C locale.
    static QString defaultLanguage();

Q_SIGNALS:
    void appearanceChanged();
    void languageChanged();
    void autoFetchIntervalChanged();
    void autoPruneChanged();
    void branchSpaceReplacementChanged();
    void largeFileSizeMBChanged();
    void largeFileLineCountKChanged();
    void emptyRepoInitMessageChanged();
    void emptyRepoInitDescChanged();
    void emptyRepoInitFileChanged();
    void hasChangesChanged();
    // The language was put into effect: texts on screen are to be looked up again.
    void languageApplied();

private:
    static Snapshot readSnapshot(const Preferences &defaults);
    void setValues(const Snapshot &values);
    template <class T>
    void setField(T Snapshot::*field, const T &value, void (GeneralSettingsViewModel::*changed)());
    void logChanges() const;
    void store() const;
    void updateHasChanges();

    Preferences &m_defaults;
    QPointer<AppearanceController> m_appearanceController;
    LocalizationManager &m_localization;
    QPointer<ThemeEngine> m_themeEngine;
    Snapshot m_current;
    Snapshot m_original;
    bool m_lastHasChanges = false;
};
