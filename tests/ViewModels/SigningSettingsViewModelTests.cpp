/*
 * Checks the signing settings model against a fake git config, a fake key service and preferences
 * in a temporary folder, and at the end against real git. The model keeps the edited fields and a
 * saved copy of them; load fills both, apply writes what differs between them, and revert copies
 * the saved values back. Git holds one signing key, that of the format in use, so the keys for
 * both formats are also remembered in the preferences. The fakes record calls in order and can
 * fail a chosen one, which is how the tests fix the order of reads and writes and the point where
 * a failure stops them.
 */
#include "ViewModels/SigningSettingsViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/NativeGitConfigService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Services/UsageAnalytics.h"
#include "support/FakeGitConfig.h"
#include "support/FakeSigningKeyService.h"
#include "support/Gate.h"
#include "support/IsolatedGlobalGitConfig.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"
#include "support/SigningKeyPrinters.h"
#include "support/TempRepo.h"
#include "support/UsageSignalTexts.h"

#include <QCoro/QCoroTask>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

using Snapshot = SigningSettingsViewModel::Snapshot;
using IdentityMismatch = SigningSettingsViewModel::IdentityMismatch;

// GoogleTest uses this to show both values when a comparison fails. It stands outside the unnamed
// namespace because a PrintTo is looked up in the namespace of the type it prints.
inline void PrintTo(const Snapshot &s, std::ostream *os)
{
    *os << "{";
    PrintTo(s.selectedFormat, os);
    *os << ", program ";
    PrintTo(s.gpgProgram, os);
    *os << ", gpgKey ";
    PrintTo(s.gpgSigningKey, os);
    *os << ", sshKey ";
    PrintTo(s.sshSigningKey, os);
    *os << ", allowedSigners ";
    PrintTo(s.sshAllowedSigners, os);
    *os << ", commits " << s.signCommits << ", tags " << s.signTags << "}";
}

// Shows both addresses, so a failed identity row tells which side was wrong.
inline void PrintTo(const IdentityMismatch &m, std::ostream *os)
{
    *os << "{current ";
    PrintTo(m.currentEmail, os);
    *os << ", key ";
    PrintTo(m.keyEmail, os);
    *os << "}";
}

namespace {

using Operation = FakeGitConfig::Operation;

// The identity check takes the address from between the angle brackets of the label, so the label
// text matters to those tests and not just to the summary.
const SigningKeyEntry janeKey{u"K1"_s, u"Jane Doe <jane@example.org>"_s, u"K1"_s, SigningFormat::gpg, u"Jan 1, 2030"_s};
// Shares the name with the first key but not the id or address, so a lookup that picked the wrong
// entry would show.
const SigningKeyEntry otherJaneKey{u"K2"_s, u"Jane Doe (work) <jane@work.example>"_s, u"K2"_s, SigningFormat::gpg,
                                   std::nullopt};
// The id is the path of the public key file, which is also what git stores, while the label is the
// short name the summary shows.
const SigningKeyEntry sshKey{u"/home/me/.ssh/id_ed25519.pub"_s, u"id_ed25519"_s, u"/home/me/.ssh/id_ed25519.pub"_s,
                             SigningFormat::ssh, std::nullopt};

// An error whose text names a path: the user reads it whole, the log gets it redacted.
GitServiceError lockError()
{
    return GitServiceError::commandFailed(u"config"_s, u"error: could not lock config file /srv/home/.gitconfig"_s);
}
// The log form of the error above: the same description with the path replaced. Tests compare the
// model's message with the full text and the log line with this one.
const QString redactedLockError = u"git config failed: error: could not lock config file <path>"_s;

class SigningSettingsTest : public testing::Test
{
protected:
    // The preferences file lies in the temporary folder, so the folder is declared first and the
    // path exists when the preferences are built.
    SigningSettingsTest() : preferences(folder.path() + u"/Tovik.ini"_s)
    {
        // Members are ready before the constructor body runs, so the recording client can be
        // installed here. This setting and the log switch below are process-wide and are undone in
        // the destructor.
        initializeUsageAnalytics(u"tests"_s, signals_);
        // Lets the tests compare whole log lines. Paths in error texts are still replaced with
        // this on, as the redacted error expects.
        Log::setShowsPrivateData(true);
        log.clear();
    }
    ~SigningSettingsTest() override
    {
        // Puts the process-wide state back, so a later test does not start with private data shown
        // or with this fixture's analytics client.
        Log::setShowsPrivateData(false);
        resetUsageAnalyticsForTesting();
    }

    std::unique_ptr<SigningSettingsViewModel> makeModel()
    {
        // Building a model reads neither git nor the keys, so a test may fill the fakes before or
        // after this call as long as it does so before load() or detectKeys().
        return std::make_unique<SigningSettingsViewModel>(config, keys, preferences);
    }

    // A model with the keys listed, as after the window showed it.
    std::unique_ptr<SigningSettingsViewModel> makeModelWithKeys()
    {
        keys->setGPGKeys({janeKey, otherJaneKey});
        keys->setSSHKeys({sshKey});
        auto model = makeModel();
        // Detecting lists the keys without reading git settings, so the fields keep their initial
        // values and the record of config calls stays empty.
        QCoro::waitFor(model->detectKeys());
        return model;
    }

    // Declared first because the preferences need its path; being destroyed in reverse order, the
    // folder also outlives them.
    QTemporaryDir folder;
    Preferences preferences;
    std::shared_ptr<FakeGitConfig> config = std::make_shared<FakeGitConfig>();
    std::shared_ptr<FakeSigningKeyService> keys = std::make_shared<FakeSigningKeyService>();
    std::shared_ptr<RecordingUsageAnalyticsClient> signals_ = std::make_shared<RecordingUsageAnalyticsClient>();
    RecordingLogSink log;
};

// --- Initial state

TEST_F(SigningSettingsTest, StartsWithGpgAndNothingSetAndReadsNothing)
{
    // Both stores hold a value that a load would pick up, so a constructor that read either would
    // give a snapshot different from the initial one.
    preferences.setValue(u"gpgSigningKey"_s, u"K1"_s);
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    auto model = makeModel();

    EXPECT_EQ(model->snapshot(), Snapshot{});
    EXPECT_EQ(model->original(), Snapshot{});
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_TRUE(model->availableGPGKeys().isEmpty());
    EXPECT_TRUE(model->availableSSHKeys().isEmpty());
    EXPECT_EQ(model->summary(), u"Signing: Off"_s);
    // Seeding the fake with setValue is not recorded as a call, so an empty list means the model
    // itself asked for nothing.
    EXPECT_TRUE(config->calls().isEmpty());
    EXPECT_EQ(keys->gpgListings(), 0);
    EXPECT_EQ(keys->sshListings(), 0);
}

// --- Loading

struct LoadCase
{
    const char *name;
    // What git's global config holds before the load, by key. A key left out is unset.
    std::map<QString, QString> gitConfig;
    // What the preferences hold before the load: the last keys used, under gpgSigningKey and
    // sshSigningKey.
    std::map<QString, QString> remembered;
    // The fields in order: format, program, GPG key, SSH key, allowed signers, sign commits, sign
    // tags.
    Snapshot loaded;

    friend void PrintTo(const LoadCase &row, std::ostream *os) { *os << row.name; }
};

class SigningSettingsLoad : public SigningSettingsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(SigningSettingsLoad, ReadsTheGlobalSettingsAndTheRememberedKey)
{
    const LoadCase &row = GetParam();
    for (const auto &[key, value] : row.gitConfig)
        config->setValue(key, value);
    for (const auto &[key, value] : row.remembered)
        preferences.setValue(key, value);
    auto model = makeModel();

    QCoro::waitFor(model->load());

    EXPECT_EQ(model->snapshot(), row.loaded);
    // A load sets the saved copy together with the fields, so freshly read values are no edits.
    EXPECT_FALSE(model->hasChanges());
    // The order is part of the contract. The format is known before user.signingkey arrives,
    // because it decides which of the two key fields that value belongs to, and a failed read
    // stops the ones after it.
    EXPECT_EQ(config->callTexts(), (QStringList{u"get gpg.format"_s, u"get gpg.program"_s,
                                                u"get gpg.ssh.allowedSignersFile"_s, u"get commit.gpgsign"_s,
                                                u"get tag.gpgsign"_s, u"get user.signingkey"_s}));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// The format is matched without regard to letter case, and openpgp, x509 and an unset format all
// show as GPG. For the format in use git's key wins, so a remembered "stale" is ignored; the other
// format's key comes from the preferences or stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, SigningSettingsLoad,
    testing::Values(
        LoadCase{"nothingSet", {}, {}, Snapshot{}},
        LoadCase{"formatSshInCapitals",
                 {{u"gpg.format"_s, u"SSH"_s}},
                 {},
                 Snapshot{SigningFormat::ssh, {}, {}, {}, {}, false, false}},
        LoadCase{"formatOpenpgp", {{u"gpg.format"_s, u"openpgp"_s}}, {}, Snapshot{}},
        LoadCase{"formatX509LooksLikeGpg", {{u"gpg.format"_s, u"x509"_s}}, {}, Snapshot{}},
        LoadCase{"everyTextField",
                 {{u"gpg.program"_s, u"/usr/bin/gpg2"_s}, {u"gpg.ssh.allowedSignersFile"_s, u"~/.ssh/allowed"_s}},
                 {},
                 Snapshot{SigningFormat::gpg, u"/usr/bin/gpg2"_s, {}, {}, u"~/.ssh/allowed"_s, false, false}},
        // git holds the key of the format in use; the other comes from what Tovik remembered.
        LoadCase{"gpgKeyFromGitSshKeyRemembered",
                 {{u"user.signingkey"_s, u"K1"_s}},
                 {{u"gpgSigningKey"_s, u"stale"_s}, {u"sshSigningKey"_s, u"/k.pub"_s}},
                 Snapshot{SigningFormat::gpg, {}, u"K1"_s, u"/k.pub"_s, {}, false, false}},
        LoadCase{"sshKeyFromGitGpgKeyRemembered",
                 {{u"gpg.format"_s, u"ssh"_s}, {u"user.signingkey"_s, u"/k.pub"_s}},
                 {{u"gpgSigningKey"_s, u"G"_s}, {u"sshSigningKey"_s, u"stale"_s}},
                 Snapshot{SigningFormat::ssh, {}, u"G"_s, u"/k.pub"_s, {}, false, false}},
        LoadCase{"nothingRemembered",
                 {{u"gpg.format"_s, u"ssh"_s}, {u"user.signingkey"_s, u"/k.pub"_s}},
                 {},
                 Snapshot{SigningFormat::ssh, {}, {}, u"/k.pub"_s, {}, false, false}}));

struct BooleanLoadCase
{
    // Written to both flags as it stands, in the forms git accepts for a boolean.
    QString text;
    bool value;

    friend void PrintTo(const BooleanLoadCase &row, std::ostream *os) { *os << '"' << row.text.toStdString() << '"'; }
};

class SigningSettingsBooleans : public SigningSettingsTest, public testing::WithParamInterface<BooleanLoadCase> {};

TEST_P(SigningSettingsBooleans, AreReadAsGitReadsThem)
{
    // Both flags get the same text, so one row shows that commits and tags are read by the same
    // rule.
    config->setValue(u"commit.gpgsign"_s, GetParam().text);
    config->setValue(u"tag.gpgsign"_s, GetParam().text);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    EXPECT_EQ(model->signCommits(), GetParam().value);
    EXPECT_EQ(model->signTags(), GetParam().value);
}

// Words count in any letter case, and numbers by being zero or not: 2 is on just as 1 is.
INSTANTIATE_TEST_SUITE_P(Rows, SigningSettingsBooleans,
                         testing::Values(BooleanLoadCase{u"yes"_s, true}, BooleanLoadCase{u"On"_s, true},
                                         BooleanLoadCase{u"1"_s, true}, BooleanLoadCase{u"2"_s, true},
                                         BooleanLoadCase{u"TRUE"_s, true}, BooleanLoadCase{u"no"_s, false},
                                         BooleanLoadCase{u"off"_s, false}, BooleanLoadCase{u"0"_s, false},
                                         BooleanLoadCase{u"false"_s, false}));

TEST_F(SigningSettingsTest, AFailedFirstReadKeepsTheFieldsAndStillListsTheKeys)
{
    // Git holds values that differ from the fields, so if the load went on after the failure the
    // snapshot would change.
    config->setValue(u"gpg.format"_s, u"ssh"_s);
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    config->fail(Operation::get, u"gpg.format"_s, lockError());
    keys->setGPGKeys({janeKey});
    auto model = makeModel();
    // Edits made before the load, to show that a read which brings nothing leaves them alone.
    model->setGpgProgram(u"edited"_s);
    model->setSignTags(true);
    const Snapshot before = model->snapshot();

    QCoro::waitFor(model->load());

    // The load gives up on the settings at the first failure and does not try the remaining five
    // reads.
    EXPECT_EQ(config->callTexts(), QStringList{u"get gpg.format"_s});
    EXPECT_EQ(model->snapshot(), before);
    EXPECT_EQ(model->errorMessage(), lockError().errorDescription());
    // The user sees the message with its path and the log gets it without.
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::error), QStringList{u"op=settings.signing.load reason="_s + redactedLockError});
    // Listing the keys does not depend on git's settings, so it goes ahead after the failed read.
    EXPECT_EQ(model->availableGPGKeys(), QList{janeKey});
    // The program and the tag flag differ from the initial values, yet nothing counts as changed:
    // the load takes the fields as they now stand as the saved values even when reading failed.
    EXPECT_FALSE(model->hasChanges());
}

TEST_F(SigningSettingsTest, AFailedLaterReadKeepsWhatWasReadBeforeIt)
{
    config->setValue(u"gpg.format"_s, u"ssh"_s);
    config->setValue(u"gpg.program"_s, u"/usr/bin/gpg2"_s);
    config->setValue(u"tag.gpgsign"_s, u"true"_s);
    // Commit signing is the fourth read. The format and program before it are kept, and the tag
    // flag after it is not reached, so it stays off although git has it on.
    config->fail(Operation::get, u"commit.gpgsign"_s, ProcessLaunchError(u"no git"_s));
    auto model = makeModel();
    // A failing load replaces an earlier message; the next test shows that a successful one leaves
    // it.
    model->setErrorMessage(u"earlier"_s);

    QCoro::waitFor(model->load());

    EXPECT_EQ(model->selectedFormat(), SigningFormat::ssh);
    EXPECT_EQ(model->gpgProgram(), u"/usr/bin/gpg2"_s);
    EXPECT_FALSE(model->signTags());
    EXPECT_EQ(model->errorMessage(), u"no git"_s);
    // Format, program, allowed signers and the failing commit flag.
    EXPECT_EQ(config->calls().size(), 4);
}

TEST_F(SigningSettingsTest, LoadLogsAndKeepsAnEarlierError)
{
    auto model = makeModel();
    model->setErrorMessage(u"earlier"_s);
    QCoro::waitFor(model->load());

    // Loading does not clear an error, so the message of a failed apply is still there after the
    // settings are read again.
    EXPECT_EQ(model->errorMessage(), u"earlier"_s);
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info), QStringList{u"op=settings.signing.load"_s});
    // A load lists the keys as well, so it writes the same two lines as detectKeys(), and it does
    // so even when nothing is found.
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::info),
              (QStringList{u"op=settings.signing.key.detected format=gpg found=false count=0"_s,
                           u"op=settings.signing.key.detected format=ssh found=false count=0"_s}));
    // Usage signals are kept for applying and for syncing the identity; opening the settings sends
    // none.
    EXPECT_TRUE(signals_->receivedSignals().isEmpty());
}

TEST_F(SigningSettingsTest, DetectionListsKeysWithoutChoosingOne)
{
    keys->setGPGKeys({janeKey, otherJaneKey});
    keys->setSSHKeys({sshKey});
    auto model = makeModel();
    // A key that is not in the list must survive detection, since the user may have typed it or
    // git may hold it.
    model->setGpgSigningKey(u"unlisted"_s);

    QCoro::waitFor(model->detectKeys());

    EXPECT_EQ(model->availableGPGKeys(), (QList{janeKey, otherJaneKey}));
    EXPECT_EQ(model->availableSSHKeys(), QList{sshKey});
    EXPECT_EQ(model->gpgSigningKey(), u"unlisted"_s);
    // One SSH key was found, and still it is not filled in for the user.
    EXPECT_EQ(model->sshSigningKey(), QString());
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::info),
              (QStringList{u"op=settings.signing.key.detected format=gpg found=true count=2"_s,
                           u"op=settings.signing.key.detected format=ssh found=true count=1"_s}));

    // Replaced whole.
    keys->setGPGKeys({});
    // The second listing has no GPG keys, and the two found earlier must not linger.
    QCoro::waitFor(model->detectKeys());
    EXPECT_TRUE(model->availableGPGKeys().isEmpty());
}

// --- Status text and edits

struct SummaryCase
{
    const char *name;
    SigningFormat format;
    bool signCommits;
    bool signTags;
    // Both key fields are filled per row, so a row can show that the key of the unselected format
    // is ignored.
    QString gpgKey;
    QString sshKey;
    QString summary;

    friend void PrintTo(const SummaryCase &row, std::ostream *os) { *os << row.name; }
};

class SigningSettingsSummary : public SigningSettingsTest, public testing::WithParamInterface<SummaryCase> {};

TEST_P(SigningSettingsSummary, DescribesTheSetUp)
{
    const SummaryCase &row = GetParam();
    // The keys have to be listed first, because the summary shows a label just for a key it finds
    // in the list.
    auto model = makeModelWithKeys();
    model->setSelectedFormat(row.format);
    model->setSignCommits(row.signCommits);
    model->setSignTags(row.signTags);
    model->setGpgSigningKey(row.gpgKey);
    model->setSshSigningKey(row.sshKey);
    EXPECT_EQ(model->summary(), row.summary);
}

// Commit signing decides whether signing shows as on; tags alone do not. After that the key of the
// selected format is used: the row gpgNoKey has an SSH key set and still reads "No key". A listed
// key shows its label, and an unlisted one shows as typed, spaces included.
INSTANTIATE_TEST_SUITE_P(
    Rows, SigningSettingsSummary,
    testing::Values(
        SummaryCase{"commitsOffTagsOn", SigningFormat::gpg, false, true, u"K1"_s, {}, u"Signing: Off"_s},
        SummaryCase{"gpgNoKey", SigningFormat::gpg, true, false, {}, sshKey.keyID, u"GPG: No key"_s},
        SummaryCase{"gpgListedKey", SigningFormat::gpg, true, false, u"K2"_s, {},
                    u"GPG: Jane Doe (work) <jane@work.example>"_s},
        SummaryCase{"gpgUnlistedKey", SigningFormat::gpg, true, false, u"ABCD"_s, {}, u"GPG: ABCD"_s},
        // Matched exactly: a key with a space is not the listed one.
        SummaryCase{"gpgKeyNotExact", SigningFormat::gpg, true, false, u"K1 "_s, {}, u"GPG: K1 "_s},
        SummaryCase{"sshNoKey", SigningFormat::ssh, true, false, u"K1"_s, {}, u"SSH: No key"_s},
        SummaryCase{"sshListedKey", SigningFormat::ssh, true, true, {}, sshKey.keyID, u"SSH: id_ed25519"_s},
        SummaryCase{"sshUnlistedPath", SigningFormat::ssh, true, false, {}, u"/tmp/k.pub"_s,
                    u"SSH: /tmp/k.pub"_s}));

TEST_F(SigningSettingsTest, TheStatusAndTheChangeFlagFollowEveryEdit)
{
    auto model = makeModelWithKeys();
    QSignalSpy summarySpy(model.get(), &SigningSettingsViewModel::summaryChanged);
    QSignalSpy changesSpy(model.get(), &SigningSettingsViewModel::hasChangesChanged);

    model->setSignCommits(true);
    EXPECT_EQ(model->summary(), u"GPG: No key"_s);
    model->setGpgSigningKey(u"K1"_s);
    EXPECT_EQ(model->summary(), u"GPG: Jane Doe <jane@example.org>"_s);
    // Two texts, two signals: "Signing: Off" became "GPG: No key", and that became the label of
    // K1.
    EXPECT_EQ(summarySpy.count(), 2);
    EXPECT_TRUE(model->hasChanges());

    // Neither an error nor a key listing counts as an edit.
    model->setGpgSigningKey(QString());
    // With the key already emptied, this undoes the last difference from the saved values, so the
    // flag falls here and not one edit earlier.
    model->setSignCommits(false);
    model->setErrorMessage(u"failed"_s);
    QCoro::waitFor(model->detectKeys());
    EXPECT_FALSE(model->hasChanges());
    // Up with the first edit and down with the last one undone. The edits in between leave the
    // flag true and send no signal.
    EXPECT_EQ(changesSpy.count(), 2);
}

// --- Applying

struct ApplyCase
{
    const char *name;
    // Runs on a model that has not loaded, so the saved values are the initial ones: GPG, empty
    // texts, both flags off.
    std::function<void(SigningSettingsViewModel &)> edit;
    // Sets up a failure before the model exists; left empty when nothing should fail.
    std::function<void(FakeGitConfig &)> prepare;
    // The writes expected, in order, including one that fails, because the fake records a call
    // before it is known to succeed.
    QStringList calls;
    bool failed;
    // False after success, since the applied values become the saved ones; true when a failure
    // stopped the apply.
    bool hasChangesAfter;
    // The remembered keys afterwards; absent: not stored.
    std::optional<std::pair<QString, QString>> remembered;
    QStringList authInfoLines;
    QStringList authErrorLines;
    QStringList usageSignals;

    friend void PrintTo(const ApplyCase &row, std::ostream *os) { *os << row.name; }
};

class SigningSettingsApply : public SigningSettingsTest, public testing::WithParamInterface<ApplyCase> {};

TEST_P(SigningSettingsApply, WritesTheChangedRowsInOrder)
{
    const ApplyCase &row = GetParam();
    // An empty std::function throws when called, so rows without a failure are skipped here.
    if (row.prepare)
        row.prepare(*config);
    auto model = makeModel();
    // An apply clears the old message, so in the rows that succeed this one has to be gone
    // afterwards.
    model->setErrorMessage(u"earlier"_s);
    row.edit(*model);

    QCoro::waitFor(model->apply());

    EXPECT_EQ(config->callTexts(), row.calls);
    EXPECT_EQ(model->errorMessage().has_value(), row.failed);
    // The failing rows all use the same error, so its description is the message expected in each
    // of them.
    if (row.failed) {
        EXPECT_EQ(model->errorMessage(), lockError().errorDescription());
    }
    EXPECT_EQ(model->hasChanges(), row.hasChangesAfter);
    // An empty string in the pair is a stored empty value, which differs from the absent case
    // where the preferences have no such entry at all.
    if (row.remembered) {
        EXPECT_EQ(preferences.string(u"gpgSigningKey"_s), row.remembered->first);
        EXPECT_EQ(preferences.string(u"sshSigningKey"_s), row.remembered->second);
    } else {
        EXPECT_FALSE(preferences.contains(u"gpgSigningKey"_s));
        EXPECT_FALSE(preferences.contains(u"sshSigningKey"_s));
    }
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::info), row.authInfoLines);
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::error), row.authErrorLines);
    EXPECT_EQ(usageSignalTexts(*signals_), row.usageSignals);
}

const auto editNothing = [](SigningSettingsViewModel &) {};
// Changes exactly two rows, the key and the commit flag, so a failure can be placed before, at or
// after either of them.
const auto signCommitsWithKey = [](SigningSettingsViewModel &m) {
    m.setSignCommits(true);
    m.setGpgSigningKey(u"K1"_s);
};

// Writes go in the order format, signing key, program, allowed signers, commit flag, tag flag. A
// failure in the format, the key or a flag ends the apply, while one in the program does not. The
// two keys are remembered after the signing key is written and before the flags: a failing key
// stores nothing, a failing commit flag finds both already stored.
INSTANTIATE_TEST_SUITE_P(
    Rows, SigningSettingsApply,
    testing::Values(
        // Only what differs from the saved values is written.
        ApplyCase{"example",
                  [](SigningSettingsViewModel &m) {
                      m.setSelectedFormat(SigningFormat::ssh);
                      // Git receives the trimmed " k " as k, while the preferences keep the
                      // spaces. The GPG key below goes to the preferences alone, because git's
                      // single key belongs to SSH here.
                      m.setSshSigningKey(u" k "_s);
                      m.setGpgSigningKey(u" g "_s);
                      // Blank text differs from the saved empty text, so the row is written, and
                      // trimmed to nothing it becomes a removal.
                      m.setGpgProgram(u"  "_s);
                      m.setSshAllowedSigners(u"/a"_s);
                      m.setSignCommits(true);
                      // Equal to the saved value, so the expected calls hold no write for tags.
                      m.setSignTags(false);
                  },
                  {},
                  {u"set gpg.format=ssh"_s, u"set user.signingkey=k"_s, u"unset gpg.program"_s,
                   u"set gpg.ssh.allowedSignersFile=/a"_s, u"set commit.gpgsign=true"_s},
                  false,
                  false,
                  std::pair{u" g "_s, u" k "_s},
                  {u"op=settings.signing.enabled format=ssh scope=commit"_s},
                  {},
                  {u"settings.signing.enabled {format=ssh, scope=commit}"_s}},
        // Nothing edited: nothing is written to git, so nothing the user set (or left unset)
        // changes.
        ApplyCase{"noEdits",
                  editNothing,
                  {},
                  {},
                  false,
                  false,
                  std::pair{u""_s, u""_s},
                  {},
                  {},
                  {}},
        ApplyCase{"gpgKeyAndProgramTrimmedTagsSigned",
                  [](SigningSettingsViewModel &m) {
                      // The tab and the space are cut off for git and kept in the preferences. In
                      // the log and the signal the format goes by git's name for it, openpgp.
                      m.setGpgSigningKey(u"\tK1 "_s);
                      m.setGpgProgram(u" /usr/bin/gpg2 "_s);
                      m.setSignTags(true);
                  },
                  {},
                  {u"set user.signingkey=K1"_s, u"set gpg.program=/usr/bin/gpg2"_s, u"set tag.gpgsign=true"_s},
                  false,
                  false,
                  std::pair{u"\tK1 "_s, u""_s},
                  {u"op=settings.signing.enabled format=openpgp scope=tag"_s},
                  {},
                  {u"settings.signing.enabled {format=openpgp, scope=tag}"_s}},
        ApplyCase{"failingFormatWritesNothingElse",
                  [](SigningSettingsViewModel &m) {
                      // The format goes first, so its failure keeps an SSH key from being stored
                      // next to a format that does not match it.
                      m.setSelectedFormat(SigningFormat::ssh);
                      m.setSshSigningKey(u"K1"_s);
                      m.setSignCommits(true);
                  },
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"gpg.format"_s, lockError()); },
                  {u"set gpg.format=ssh"_s},
                  true,
                  true,
                  std::nullopt,
                  {},
                  {u"op=settings.signing.apply reason="_s + redactedLockError},
                  {u"settings.signing {phase=apply, result=error}"_s}},
        ApplyCase{"failingSigningKey",
                  signCommitsWithKey,
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"user.signingkey"_s, lockError()); },
                  {u"set user.signingkey=K1"_s},
                  true,
                  true,
                  std::nullopt,
                  {},
                  {u"op=settings.signing.apply reason="_s + redactedLockError},
                  {u"settings.signing {phase=apply, result=error}"_s}},
        ApplyCase{"failingRemovalIsIgnored",
                  [](SigningSettingsViewModel &m) { m.setGpgSigningKey(u" "_s); },
                  [](FakeGitConfig &c) { c.fail(Operation::unset, u"user.signingkey"_s, lockError()); },
                  {u"unset user.signingkey"_s},
                  false,
                  false,
                  std::pair{u" "_s, u""_s},
                  {},
                  {},
                  {}},
        // A free-text key that fails is reported, and the rest still goes through.
        ApplyCase{"failingProgramGoesOn",
                  [](SigningSettingsViewModel &m) {
                      // The failed program is reported under saveField instead of apply. The
                      // commit flag is still written, and afterwards nothing counts as changed
                      // although the message stays.
                      m.setGpgProgram(u"/usr/bin/gpg2"_s);
                      m.setSignCommits(true);
                  },
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"gpg.program"_s, lockError()); },
                  {u"set gpg.program=/usr/bin/gpg2"_s, u"set commit.gpgsign=true"_s},
                  true,
                  false,
                  std::pair{u""_s, u""_s},
                  {u"op=settings.signing.enabled format=openpgp scope=commit"_s},
                  {u"op=settings.signing.saveField reason="_s + redactedLockError},
                  {u"settings.signing {phase=saveField, result=error}"_s,
                   u"settings.signing.enabled {format=openpgp, scope=commit}"_s}},
        ApplyCase{"failingCommitFlagKeepsEarlierRows",
                  signCommitsWithKey,
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"commit.gpgsign"_s, lockError()); },
                  {u"set user.signingkey=K1"_s, u"set commit.gpgsign=true"_s},
                  true,
                  true,
                  std::pair{u"K1"_s, u""_s},
                  {},
                  {u"op=settings.signing.apply reason="_s + redactedLockError},
                  {u"settings.signing {phase=apply, result=error}"_s}},
        ApplyCase{"failingTagFlagAfterTheCommitReport",
                  [](SigningSettingsViewModel &m) {
                      // The commit flag is written and reported before the tag flag fails, so the
                      // success for commits precedes the error in the signals, and the apply as a
                      // whole still counts as failed.
                      signCommitsWithKey(m);
                      m.setSignTags(true);
                  },
                  [](FakeGitConfig &c) { c.fail(Operation::set, u"tag.gpgsign"_s, lockError()); },
                  {u"set user.signingkey=K1"_s, u"set commit.gpgsign=true"_s, u"set tag.gpgsign=true"_s},
                  true,
                  true,
                  std::pair{u"K1"_s, u""_s},
                  {u"op=settings.signing.enabled format=openpgp scope=commit"_s},
                  {u"op=settings.signing.apply reason="_s + redactedLockError},
                  {u"settings.signing.enabled {format=openpgp, scope=commit}"_s,
                   u"settings.signing {phase=apply, result=error}"_s}}));

// A format Tovik does not offer survives an apply that did not change the format.
TEST_F(SigningSettingsTest, AnX509FormatIsKeptUntilAnotherIsPicked)
{
    // In capitals, so the checks also show that the user's spelling is left as it was.
    config->setValue(u"gpg.format"_s, u"X509"_s);
    config->setValue(u"user.signingkey"_s, u"0xSMIME"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    // Drops the reads made by the load, leaving just what the apply does.
    config->clearCalls();

    // An unrelated edit, so the apply has something to write while the format, shown as GPG,
    // equals its saved value.
    model->setSignCommits(true);
    QCoro::waitFor(model->apply());
    EXPECT_FALSE(config->callTexts().contains(u"set gpg.format=openpgp"_s));
    EXPECT_EQ(config->value(u"gpg.format"_s), u"X509"_s);
    EXPECT_EQ(config->value(u"user.signingkey"_s), u"0xSMIME"_s);
    EXPECT_EQ(model->errorMessage(), std::nullopt);

    // Away and back again is no pick.
    model->setSelectedFormat(SigningFormat::ssh);
    // The field is back at its saved value, and apply compares values, not the steps taken between
    // them. With no difference the x509 in git is left alone.
    model->setSelectedFormat(SigningFormat::gpg);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(config->value(u"gpg.format"_s), u"X509"_s);

    model->setSelectedFormat(SigningFormat::ssh);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(config->value(u"gpg.format"_s), u"ssh"_s);

    // The previous apply made SSH the saved format, so GPG is a real change now and openpgp is
    // written.
    model->setSelectedFormat(SigningFormat::gpg);
    QCoro::waitFor(model->apply());
    EXPECT_EQ(config->value(u"gpg.format"_s), u"openpgp"_s);
}

TEST_F(SigningSettingsTest, SigningSetWithAnotherWordForTrueStaysOn)
{
    config->setValue(u"commit.gpgsign"_s, u"yes"_s);
    config->setValue(u"tag.gpgsign"_s, u"1"_s);
    auto model = makeModel();
    QCoro::waitFor(model->load());
    // With no edits nothing differs, so nothing is written; writing the flags back would replace
    // the user's yes and 1 with true.
    QCoro::waitFor(model->apply());
    // Not edited: left in the user's own words.
    EXPECT_EQ(config->value(u"commit.gpgsign"_s), u"yes"_s);
    EXPECT_EQ(config->value(u"tag.gpgsign"_s), u"1"_s);
    EXPECT_TRUE(model->signCommits());
    EXPECT_FALSE(model->hasChanges());
}

// The values are taken when Apply is pressed: an edit made during a write stays an edit for the
// next Apply.
TEST_F(SigningSettingsTest, AnEditMadeWhileApplyWritesStaysAnEdit)
{
    Gate reached;
    Gate release;
    // The hook blocks the thread that makes the git call. That cannot be the test's own thread,
    // which has to go on, make the edit and open the second gate.
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &call) {
        // Just the format write is stopped; later calls pass through the hook untouched.
        if (call.key == u"gpg.format"_s) {
            reached.open();
            wait.wait();
        }
    });
    auto model = makeModel();
    model->setSelectedFormat(SigningFormat::ssh);
    auto applying = model->apply();
    // Waiting here makes sure the edit below falls inside the write and not before the apply took
    // its values.
    ASSERT_TRUE(reached.waitOpened());
    model->setSignTags(true);
    release.open();
    QCoro::waitFor(applying);
    config->setOnCall({});

    EXPECT_EQ(config->value(u"gpg.format"_s), u"ssh"_s);
    // The running apply works from the values it took at the start, so the tag flag is absent from
    // git and still differs from the saved copy.
    EXPECT_EQ(config->value(u"tag.gpgsign"_s), std::nullopt);
    EXPECT_TRUE(model->hasChanges());
    QCoro::waitFor(model->apply());
    EXPECT_EQ(config->value(u"tag.gpgsign"_s), u"true"_s);
    EXPECT_FALSE(model->hasChanges());
}

// A setting that could not be read (and those after it) is never written, whatever its field holds:
// the user's signing set-up survives a failed read.
TEST_F(SigningSettingsTest, AnUnavailableKeyIsNeverWritten)
{
    config->setValue(u"gpg.format"_s, u"ssh"_s);
    config->setValue(u"commit.gpgsign"_s, u"true"_s);
    config->setValue(u"user.signingkey"_s, u"/k.pub"_s);
    // The commit flag is the fourth read, so the tag flag and the signing key behind it stay
    // unread too. These three make up the unavailable keys, in reading order.
    config->fail(Operation::get, u"commit.gpgsign"_s, lockError());
    auto model = makeModel();
    QCoro::waitFor(model->load());
    ASSERT_EQ(model->unavailableKeys(),
              (QStringList{u"commit.gpgsign"_s, u"tag.gpgsign"_s, u"user.signingkey"_s}));
    model->setSignCommits(false);
    // The tag flag now differs from its saved value and would normally be written; being
    // unavailable is what holds it back.
    model->setSignTags(true);
    model->setSshSigningKey(QString());
    // The program was read before the failure, so an edit to it is still written. This shows that
    // the block works per key and not on the whole apply.
    model->setGpgProgram(u"/usr/bin/gpg2"_s);
    config->clearCalls();

    QCoro::waitFor(model->apply());

    EXPECT_EQ(config->callTexts(), QStringList{u"set gpg.program=/usr/bin/gpg2"_s});
    EXPECT_EQ(config->value(u"commit.gpgsign"_s), u"true"_s);
    EXPECT_EQ(config->value(u"user.signingkey"_s), u"/k.pub"_s);
    EXPECT_EQ(config->value(u"tag.gpgsign"_s), std::nullopt);

    // A load that gets through empties the list of unavailable keys and fills the fields with what
    // git has kept all along.
    config->clearFailures();
    QCoro::waitFor(model->load());
    EXPECT_TRUE(model->unavailableKeys().isEmpty());
    EXPECT_TRUE(model->signCommits());
    EXPECT_EQ(model->sshSigningKey(), u"/k.pub"_s);
}

// --- The identity check

struct IdentityCase
{
    const char *name;
    SigningFormat format;
    QString gpgKey;
    // The label of the listed key K1.
    QString label;
    // Absent means user.email is not set, which the check treats like an empty address.
    std::optional<QString> userEmail;
    // Lets the read fail although a value is set, to show that the value then plays no part.
    bool readFails;
    // Absent means there is nothing to warn about, either because the addresses agree or because
    // there is no key address to compare with.
    std::optional<IdentityMismatch> mismatch;

    friend void PrintTo(const IdentityCase &row, std::ostream *os) { *os << row.name; }
};

class SigningSettingsIdentity : public SigningSettingsTest, public testing::WithParamInterface<IdentityCase> {};

TEST_P(SigningSettingsIdentity, ComparesTheGitEmailWithTheKeyEmail)
{
    const IdentityCase &row = GetParam();
    // One listed key with the row's label, so a row can vary the label and the chosen key
    // separately.
    keys->setGPGKeys({SigningKeyEntry{u"K1"_s, row.label, u"K1"_s, SigningFormat::gpg, std::nullopt}});
    if (row.userEmail)
        config->setValue(u"user.email"_s, *row.userEmail);
    if (row.readFails)
        config->fail(Operation::get, u"user.email"_s, lockError());
    auto model = makeModel();
    QCoro::waitFor(model->detectKeys());
    model->setSelectedFormat(row.format);
    model->setGpgSigningKey(row.gpgKey);
    // Detecting the keys wrote its own lines, which would hide whether the check writes any.
    log.clear();

    EXPECT_EQ(QCoro::waitFor(model->checkIdentity()), row.mismatch);
    // The check is silent even when the email cannot be read: no log line, no signal and no
    // message, just the returned mismatch.
    EXPECT_TRUE(log.records().isEmpty());
    EXPECT_TRUE(signals_->receivedSignals().isEmpty());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

const QString jane = u"Jane Doe <jane@example.org>"_s;

// The address is the trimmed text of the first bracket pair, so "Jane (<a@x>) <b@y>" gives a@x,
// and "a>b<c" gives none because no closing bracket follows the opening one. Keys and addresses
// are compared exactly, letter case included: k1 does not find K1. Without an address there is no
// mismatch, whatever git holds.
INSTANTIATE_TEST_SUITE_P(
    Rows, SigningSettingsIdentity,
    testing::Values(
        IdentityCase{"equal", SigningFormat::gpg, u"K1"_s, jane, u"jane@example.org"_s, false, std::nullopt},
        IdentityCase{"letterCaseCounts", SigningFormat::gpg, u"K1"_s, jane, u"Jane@example.org"_s, false,
                     IdentityMismatch{u"Jane@example.org"_s, u"jane@example.org"_s}},
        IdentityCase{"emailNotSet", SigningFormat::gpg, u"K1"_s, jane, std::nullopt, false,
                     IdentityMismatch{u""_s, u"jane@example.org"_s}},
        IdentityCase{"unreadableEmailCountsAsEmpty", SigningFormat::gpg, u"K1"_s, jane, u"jane@example.org"_s,
                     true, IdentityMismatch{u""_s, u"jane@example.org"_s}},
        IdentityCase{"sshTakesNoPart", SigningFormat::ssh, u"K1"_s, jane, u"x@y"_s, false, std::nullopt},
        IdentityCase{"noKey", SigningFormat::gpg, u""_s, jane, u"x@y"_s, false, std::nullopt},
        IdentityCase{"unlistedKey", SigningFormat::gpg, u"k1"_s, jane, u"x@y"_s, false, std::nullopt},
        IdentityCase{"keyOfSpacesIsUnlisted", SigningFormat::gpg, u" "_s, jane, u"x@y"_s, false, std::nullopt},
        IdentityCase{"labelWithoutBrackets", SigningFormat::gpg, u"K1"_s, u"Jane"_s, u"x@y"_s, false, std::nullopt},
        IdentityCase{"closingBracketFirst", SigningFormat::gpg, u"K1"_s, u"a>b<c"_s, u"x@y"_s, false, std::nullopt},
        IdentityCase{"onlyAnOpeningBracket", SigningFormat::gpg, u"K1"_s, u"Jane <jane@x"_s, u"x@y"_s, false,
                     std::nullopt},
        // Nothing between the brackets is no address: user.email is never emptied for it.
        IdentityCase{"emptyBrackets", SigningFormat::gpg, u"K1"_s, u"Jane <  >"_s, u"x@y"_s, false, std::nullopt},
        IdentityCase{"addressTrimmed", SigningFormat::gpg, u"K1"_s, u"Jane < jane@example.org >"_s,
                     u"jane@example.org"_s, false, std::nullopt},
        IdentityCase{"firstPairWins", SigningFormat::gpg, u"K1"_s, u"Jane (<a@x>) <b@y>"_s, u"b@y"_s, false,
                     IdentityMismatch{u"b@y"_s, u"a@x"_s}}));

TEST_F(SigningSettingsTest, SyncWritesTheKeyEmailSoTheCheckThenPasses)
{
    keys->setGPGKeys({janeKey});
    config->setValue(u"user.email"_s, u"old@example.org"_s);
    auto model = makeModel();
    QCoro::waitFor(model->detectKeys());
    // The key has to be both chosen and listed, because the address is taken from the listed
    // label.
    model->setGpgSigningKey(u"K1"_s);
    model->setErrorMessage(u"earlier"_s);

    QCoro::waitFor(model->syncIdentity());

    EXPECT_EQ(config->value(u"user.email"_s), u"jane@example.org"_s);
    // Checking again reads the email from git, so this compares what was really stored.
    EXPECT_EQ(QCoro::waitFor(model->checkIdentity()), std::nullopt);
    // A successful sync leaves an earlier message alone, unlike an apply, which clears it.
    EXPECT_EQ(model->errorMessage(), u"earlier"_s);
    EXPECT_TRUE(log.lines(u"auth"_s, Log::Level::error).isEmpty());
}

TEST_F(SigningSettingsTest, AFailedSyncIsReportedAndLeavesTheEmail)
{
    keys->setGPGKeys({janeKey});
    config->setValue(u"user.email"_s, u"old@example.org"_s);
    // Fails the write alone; reading user.email still works.
    config->fail(Operation::set, u"user.email"_s, lockError());
    auto model = makeModel();
    QCoro::waitFor(model->detectKeys());
    model->setGpgSigningKey(u"K1"_s);

    QCoro::waitFor(model->syncIdentity());

    EXPECT_EQ(config->value(u"user.email"_s), u"old@example.org"_s);
    EXPECT_EQ(model->errorMessage(), lockError().errorDescription());
    EXPECT_EQ(log.lines(u"auth"_s, Log::Level::error),
              QStringList{u"op=settings.signing.syncIdentity reason="_s + redactedLockError});
    // The phase in the signal tells this failure apart from one during an apply.
    EXPECT_EQ(usageSignalTexts(*signals_), QStringList{u"settings.signing {phase=syncIdentity, result=error}"_s});
}

TEST_F(SigningSettingsTest, SyncWithoutAKeyEmailWritesNothing)
{
    keys->setGPGKeys({SigningKeyEntry{u"K1"_s, u"Jane <  >"_s, u"K1"_s, SigningFormat::gpg, std::nullopt}});
    config->setValue(u"user.email"_s, u"old@example.org"_s);
    auto model = makeModel();
    QCoro::waitFor(model->detectKeys());
    model->setGpgSigningKey(u"K1"_s);
    QCoro::waitFor(model->syncIdentity());
    // The second way to have no key address: with SSH selected the chosen GPG key is not
    // considered at all.
    model->setSelectedFormat(SigningFormat::ssh);
    QCoro::waitFor(model->syncIdentity());

    // Without an address to write, git is not even asked for the current email.
    EXPECT_TRUE(config->calls().isEmpty());
    EXPECT_EQ(config->value(u"user.email"_s), u"old@example.org"_s);
}

// --- Reverting

TEST_F(SigningSettingsTest, RevertAfterAFailedApplyRestoresTheLoadedValues)
{
    config->setValue(u"gpg.format"_s, u"ssh"_s);
    config->setValue(u"user.signingkey"_s, u"/k.pub"_s);
    // Commit signing is written after the format and the key, so the apply below gets part of the
    // way and then fails.
    config->fail(Operation::set, u"commit.gpgsign"_s, lockError());
    keys->setSSHKeys({sshKey});
    auto model = makeModel();
    QCoro::waitFor(model->load());
    // Taken right after the load: this is what revert has to bring back, not the values the failed
    // apply was working on.
    const Snapshot loaded = model->snapshot();

    model->setSelectedFormat(SigningFormat::gpg);
    model->setGpgSigningKey(u"K1"_s);
    model->setSignCommits(true);
    QCoro::waitFor(model->apply());
    ASSERT_TRUE(model->errorMessage());
    config->clearCalls();
    // The failed apply may already have stored the key, so the value is noted here to show that
    // revert does not touch it.
    const auto rememberedGpg = preferences.string(u"gpgSigningKey"_s);

    model->revert();

    EXPECT_EQ(model->snapshot(), loaded);
    // The message belonged to the apply being given up, so revert clears it together with the
    // edits.
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(model->availableSSHKeys(), QList{sshKey});
    // Revert works on the fields and the message alone: the listed keys, git and the preferences
    // stay as they are.
    EXPECT_TRUE(config->calls().isEmpty());
    EXPECT_EQ(preferences.string(u"gpgSigningKey"_s), rememberedGpg);
}

TEST_F(SigningSettingsTest, RevertBeforeAnyLoadRestoresTheInitialValues)
{
    auto model = makeModel();
    model->setSelectedFormat(SigningFormat::ssh);
    model->setSshAllowedSigners(u"/a"_s);
    // Without a load the saved values are still the initial ones, so revert works before git has
    // ever been read.
    model->revert();
    EXPECT_EQ(model->snapshot(), Snapshot{});
}

// --- The model outlived by its work

TEST_F(SigningSettingsTest, AModelClosedDuringApplyIsNotTouchedAfterwards)
{
    Gate reached;
    Gate release;
    // Stops at the first call, whatever its key, so the model can be destroyed while a write is
    // under way.
    config->setOnCall([&, wait = release.waiter()](const FakeGitConfig::Call &) {
        reached.open();
        wait.wait();
    });
    auto model = makeModel();
    model->setSelectedFormat(SigningFormat::ssh);
    auto applying = model->apply();
    ASSERT_TRUE(reached.waitOpened());
    // The apply is waiting inside git at this point, so what remains of it runs after the model is
    // gone and must not use it.
    model.reset();
    release.open();
    // The task can still be awaited and has to come to an end although its model no longer exists.
    QCoro::waitFor(applying);

    // The write already under way is finished and no other follows.
    EXPECT_EQ(config->calls().size(), 1);
    // An apply that runs to its end stores both keys even when they are empty, so a missing entry
    // shows that this one stopped early.
    EXPECT_FALSE(preferences.contains(u"gpgSigningKey"_s));
}

// --- Against real git

TEST(SigningSettingsWithGit, SigningSetToYesStaysOnInGitsOwnReading)
{
    // Points git's global config at a folder of its own, so the user's real settings are neither
    // read nor changed.
    IsolatedGlobalGitConfig global;
    ASSERT_EQ(TempRepo::runGit({u"config"_s, u"--global"_s, u"commit.gpgsign"_s, u"yes"_s}, global.folder()).exitCode, 0);
    Preferences preferences(global.folder() + u"/Tovik.ini"_s);
    // The real config service running real git; just the key listing is faked, so the result does
    // not depend on keys installed on the machine.
    auto config = std::make_shared<NativeGitConfigService>(std::make_shared<SubprocessExecutor>(std::nullopt, preferences));
    SigningSettingsViewModel model(config, std::make_shared<FakeSigningKeyService>(), preferences);

    QCoro::waitFor(model.load());
    EXPECT_TRUE(model.signCommits());
    // Signing is on and no key is set, so the summary says so instead of showing signing as off.
    EXPECT_EQ(model.summary(), u"GPG: No key"_s);
    QCoro::waitFor(model.apply());
    ASSERT_EQ(model.errorMessage(), std::nullopt);

    // With --type=bool git prints its own reading of the value, so yes comes back as true. The
    // check holds whichever word is stored and asks only that signing is still on for git.
    const TempRepo::Result read =
        TempRepo::runGit({u"config"_s, u"--global"_s, u"--type=bool"_s, u"commit.gpgsign"_s}, global.folder());
    EXPECT_EQ(read.out, "true\n");
}

} // namespace
