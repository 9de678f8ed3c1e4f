/*
 * Lets the user edit git's global signing settings as a form. loadSettings() reads the keys into
 * fields and keeps a snapshot as the saved state; the setters run through setField(), which keeps
 * the summary and the change flag current; apply() writes back what differs from the snapshot, and
 * revert() returns to it. Listing the available keys is a separate step after loading, where a
 * newer listing replaces an older one. The identity methods compare the e-mail in the chosen GPG
 * key's label with user.email. The coroutines test a guarded pointer before they touch the model
 * after a wait.
 */
#include "ViewModels/SigningSettingsViewModel.h"

#include "Parsing/GitConfigBoolean.h"
#include "Models/GitConfigScope.h"
#include "Models/TextTrimming.h"
#include "Services/GitConfigProtocol.h"
#include "Services/Preferences.h"
#include "Services/SigningKeyServiceProtocol.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString gpgKeyPreference = u"gpgSigningKey"_s;
const QString sshKeyPreference = u"sshSigningKey"_s;

QString gitBooleanText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// The result points into `keys`, so it is valid only while that list lives unchanged. Don't hold
// it across a co_await or a setter.
const SigningKeyEntry *findKey(const QList<SigningKeyEntry> &keys, const QString &keyID)
{
    for (const SigningKeyEntry &entry : keys) {
        if (entry.keyID == keyID)
            return &entry;
    }
    return nullptr;
}

} // namespace

SigningSettingsViewModel::SigningSettingsViewModel(std::shared_ptr<GitConfigProtocol> config,
                                                   std::shared_ptr<SigningKeyServiceProtocol> keyService,
                                                   Preferences &preferences, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_keyService(std::move(keyService)), m_preferences(preferences)
{
    // The baseline comes first because the change flag is measured against it. The two remembered
    // values then keep updateDerived() from signalling a state that was already there.
    m_original = snapshot();
    m_lastSummary = summary();
    m_lastHasChanges = hasChanges();
}

SigningSettingsViewModel::~SigningSettingsViewModel() = default;

SigningSettingsViewModel::Snapshot SigningSettingsViewModel::snapshot() const
{
    // Filled by position: a different order would swap texts without an error, as most fields are
    // strings.
    return Snapshot{m_selectedFormat, m_gpgProgram,  m_gpgSigningKey, m_sshSigningKey,
                    m_sshAllowedSigners, m_signCommits, m_signTags};
}

// Only commit signing decides between on and off: with tag signing alone it still reads "Signing:
// Off". A key found in the listing shows its label; one that is not listed, such as before the
// keys are detected, shows as typed.
QString SigningSettingsViewModel::summary() const
{
    if (!m_signCommits)
        return u"Signing: Off"_s;
    const bool gpg = m_selectedFormat == SigningFormat::gpg;
    const QString &key = gpg ? m_gpgSigningKey : m_sshSigningKey;
    if (key.isEmpty())
        return gpg ? u"GPG: No key"_s : u"SSH: No key"_s;
    // Both lists are members, so the conditional yields a reference and no temporary copy, and
    // `entry` stays valid for the line below.
    const SigningKeyEntry *entry = findKey(gpg ? m_availableGPGKeys : m_availableSSHKeys, key);
    return (gpg ? u"GPG: "_s : u"SSH: "_s) + (entry ? entry->label : key);
}

// The path the form's setters share. An equal value stops here, which keeps a two-way binding from
// looping. The field is stored before its signal goes out, so listeners read the new value, and
// the derived state follows last.
template <class T>
void SigningSettingsViewModel::setField(T &field, const T &value, void (SigningSettingsViewModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
    updateDerived();
}

void SigningSettingsViewModel::setSelectedFormat(SigningFormat value)
{
    setField(m_selectedFormat, value, &SigningSettingsViewModel::selectedFormatChanged);
}

void SigningSettingsViewModel::setGpgProgram(const QString &value)
{
    setField(m_gpgProgram, value, &SigningSettingsViewModel::gpgProgramChanged);
}

void SigningSettingsViewModel::setGpgSigningKey(const QString &value)
{
    setField(m_gpgSigningKey, value, &SigningSettingsViewModel::gpgSigningKeyChanged);
}

void SigningSettingsViewModel::setSshSigningKey(const QString &value)
{
    setField(m_sshSigningKey, value, &SigningSettingsViewModel::sshSigningKeyChanged);
}

void SigningSettingsViewModel::setSshAllowedSigners(const QString &value)
{
    setField(m_sshAllowedSigners, value, &SigningSettingsViewModel::sshAllowedSignersChanged);
}

void SigningSettingsViewModel::setSignCommits(bool value)
{
    setField(m_signCommits, value, &SigningSettingsViewModel::signCommitsChanged);
}

void SigningSettingsViewModel::setSignTags(bool value)
{
    setField(m_signTags, value, &SigningSettingsViewModel::signTagsChanged);
}

// Doesn't go through setField(): the message has no part in the summary or in the change flag.
void SigningSettingsViewModel::setErrorMessage(const std::optional<QString> &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}

// Uses setField() although it is no user setting: the summary shows a key's label, so a new
// listing can change its text.
void SigningSettingsViewModel::setAvailableGPGKeys(const QList<SigningKeyEntry> &keys)
{
    setField(m_availableGPGKeys, keys, &SigningSettingsViewModel::availableGPGKeysChanged);
}

void SigningSettingsViewModel::setAvailableSSHKeys(const QList<SigningKeyEntry> &keys)
{
    setField(m_availableSSHKeys, keys, &SigningSettingsViewModel::availableSSHKeysChanged);
}

// Signals only what really changed since the last signal. A first edit of the GPG program turns
// the change flag on and signals it; a second edit signals nothing more; typing the saved value
// again turns it off and signals once. Each value is stored before its signal, so a listener that
// sets another field compares with the current state.
void SigningSettingsViewModel::updateDerived()
{
    const QString text = summary();
    if (text != m_lastSummary) {
        m_lastSummary = text;
        Q_EMIT summaryChanged();
    }
    const bool changes = hasChanges();
    if (changes != m_lastHasChanges) {
        m_lastHasChanges = changes;
        Q_EMIT hasChangesChanged();
    }
}

void SigningSettingsViewModel::markSaved()
{
    setOriginal(snapshot());
}

// Moving the baseline can alter the change flag although no field did, so the derived state is
// worked out again.
void SigningSettingsViewModel::setOriginal(const Snapshot &saved)
{
    m_original = saved;
    updateDerived();
}

void SigningSettingsViewModel::revert()
{
    // A copy, because each setter emits signals while the values are still being restored, and a
    // listener could replace m_original in between.
    const Snapshot saved = m_original;
    setSelectedFormat(saved.selectedFormat);
    setGpgProgram(saved.gpgProgram);
    setGpgSigningKey(saved.gpgSigningKey);
    setSshSigningKey(saved.sshSigningKey);
    setSshAllowedSigners(saved.sshAllowedSigners);
    setSignCommits(saved.signCommits);
    setSignTags(saved.signTags);
    setErrorMessage(std::nullopt);
}

// Reads the keys one after another and then makes the result the saved state. It also runs over
// edits: what the user typed and did not apply is replaced.
QCoro::Task<> SigningSettingsViewModel::loadSettings()
{
    QPointer self(this);
    Log::app().info("op=settings.signing.load");

    using Take = void (*)(SigningSettingsViewModel &, const QString &);
    struct Read
    {
        const char *key;
        Take take;
    };
    // The order matters: "gpg.format" must come before "user.signingkey", whose handler looks at
    // the format just loaded to choose a field. The table is static and shared by all models, so
    // the handlers capture nothing and receive the model as an argument.
    static const Read reads[] = {
        {"gpg.format",
         [](SigningSettingsViewModel &model, const QString &value) {
             // The text is kept beside the choice, as the choice has just two values: "SSH"
             // selects ssh, while "x509" and an unset format both select gpg.
             model.m_storedFormatText = value;
             model.setSelectedFormat(value.toLower() == u"ssh"_s ? SigningFormat::ssh : SigningFormat::gpg);
         }},
        {"gpg.program", [](SigningSettingsViewModel &model, const QString &value) { model.setGpgProgram(value); }},
        {"gpg.ssh.allowedSignersFile",
         [](SigningSettingsViewModel &model, const QString &value) { model.setSshAllowedSigners(value); }},
        // By git's own reading: "yes", "on" and "1" are true too, and every apply writes the
        // value back, so a narrower reading would switch signing off.
        {"commit.gpgsign",
         [](SigningSettingsViewModel &model, const QString &value) {
             model.setSignCommits(gitConfigBooleanIsTrue(value));
         }},
        {"tag.gpgsign",
         [](SigningSettingsViewModel &model, const QString &value) { model.setSignTags(gitConfigBooleanIsTrue(value)); }},
        // git holds the key of the format in use; the other one is remembered by Tovik.
        {"user.signingkey",
         [](SigningSettingsViewModel &model, const QString &value) {
             // With ssh in use, git's value fills the SSH field and the GPG field comes from the
             // preferences, or is emptied when nothing is remembered there. With gpg it is the
             // other way round.
             if (model.m_selectedFormat == SigningFormat::gpg) {
                 model.setGpgSigningKey(value);
                 model.setSshSigningKey(model.m_preferences.string(sshKeyPreference).value_or(QString()));
             } else {
                 model.setSshSigningKey(value);
                 model.setGpgSigningKey(model.m_preferences.string(gpgKeyPreference).value_or(QString()));
             }
         }},
    };

    const std::shared_ptr<GitConfigProtocol> config = m_config;
    // Grows from the first failure to the end of the table: if "gpg.program" fails, it and the
    // four keys after it are listed, while "gpg.format" was read and may still be written.
    QStringList unavailable;
    for (const Read &read : reads) {
        const QString key = QString::fromLatin1(read.key);
        // After a failed read the rest is not read either: their fields hold nothing known.
        if (!unavailable.isEmpty()) {
            unavailable.append(key);
            continue;
        }
        // Kept for after the handler, so that one check of the model covers both the normal and
        // the failing path.
        std::optional<OperationFailure> failure;
        try {
            const std::optional<QString> value = co_await config->get(key, GitConfigScope::global, std::nullopt);
            if (!self)
                co_return;
            // An unset key arrives as an empty text, so loading again also clears a field whose
            // key was removed meanwhile.
            read.take(*this, value.value_or(QString()));
        } catch (const std::exception &error) {
            failure = OperationFailure::from(error);
        }
        // The read may also have thrown after the model went away, a path on which the check
        // inside the try is skipped.
        if (!self)
            co_return;
        if (failure) {
            Log::auth().error("op=settings.signing.load reason=%{public}s", failure->logSafeDescription);
            setErrorMessage(failure->description);
            unavailable.append(key);
        }
    }
    // apply() will not write these keys. Set after a full read too, so an earlier failure stops
    // blocking them.
    setUnavailableKeys(unavailable);

    // The snapshot holds no key list: it is taken before the keys are listed.
    markSaved();
}

// Settings come before the key listing, so the form is filled without waiting for the keys; their
// labels reach the summary afterwards.
QCoro::Task<> SigningSettingsViewModel::load()
{
    QPointer self(this);
    co_await loadSettings();
    if (!self)
        co_return;
    co_await detectKeys();
}

QCoro::Task<> SigningSettingsViewModel::detectKeys()
{
    QPointer self(this);
    // A newer listing replaces this one.
    const quint64 generation = ++m_keysGeneration;
    const std::shared_ptr<SigningKeyServiceProtocol> keyService = m_keyService;
    const QList<SigningKeyEntry> gpgKeys = co_await keyService->listGPGKeys();
    // If a second call starts while this one waits, the counter goes from 1 to 2; this call still
    // holds 1 and leaves without overwriting the newer result. The model is tested first because
    // the counter is its member.
    if (!self || generation != m_keysGeneration)
        co_return;
    // Published at once, so the GPG keys can be offered while the SSH keys are still being listed.
    setAvailableGPGKeys(gpgKeys);
    const QList<SigningKeyEntry> sshKeys = co_await keyService->listSSHKeys();
    if (!self || generation != m_keysGeneration)
        co_return;
    setAvailableSSHKeys(sshKeys);
    Log::auth().info("op=settings.signing.key.detected format=gpg found=%{bool}d count=%ld",
                     !m_availableGPGKeys.isEmpty(), m_availableGPGKeys.size());
    Log::auth().info("op=settings.signing.key.detected format=ssh found=%{bool}d count=%ld",
                     !m_availableSSHKeys.isEmpty(), m_availableSSHKeys.size());
}

void SigningSettingsViewModel::setUnavailableKeys(const QStringList &keys)
{
    if (m_unavailableKeys == keys)
        return;
    m_unavailableKeys = keys;
    Q_EMIT unavailableKeysChanged();
}

// `scope` must be "commit" or "tag": any other text would be logged as tag but sent under its own
// name in the usage signal.
void SigningSettingsViewModel::reportSigning(const char *scope, bool enabled)
{
    const bool commit = qstrcmp(scope, "commit") == 0;
    const QString scopeText = QString::fromLatin1(scope);
    if (enabled) {
        const QString format = rawValue(m_selectedFormat);
        if (commit)
            Log::auth().info("op=settings.signing.enabled format=%s scope=commit", format);
        else
            Log::auth().info("op=settings.signing.enabled format=%s scope=tag", format);
        sendUsageSignal(u"settings.signing.enabled"_s, {{u"format"_s, format}, {u"scope"_s, scopeText}});
    } else {
        if (commit)
            Log::auth().info("op=settings.signing.disabled scope=commit");
        else
            Log::auth().info("op=settings.signing.disabled scope=tag");
        sendUsageSignal(u"settings.signing.disabled"_s, {{u"scope"_s, scopeText}});
    }
}

// Writes step by step, in the order format, key, program, signers file, flags. A failure to set
// the format, a key or a flag stops there without undoing earlier writes. m_original then stays as
// it was, so the form still counts as changed and the next Apply writes the differing values
// again.
QCoro::Task<> SigningSettingsViewModel::apply()
{
    QPointer self(this);
    setErrorMessage(std::nullopt);
    const std::shared_ptr<GitConfigProtocol> config = m_config;
    // Captures `this`, so it may be called only after `self` was checked following the wait.
    const auto fail = [this](const OperationFailure &failure) {
        Log::auth().error("op=settings.signing.apply reason=%{public}s", failure.logSafeDescription);
        sendUsageSignal(u"settings.signing"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"apply"_s}});
        setErrorMessage(failure.description);
    };
    // Holds its own reference to the configuration service, so a write doesn't depend on the model
    // staying alive.
    const auto set = [config](const QString &key, const QString &value) {
        return failureOf(config->set(key, value, GitConfigScope::global, std::nullopt));
    };

    // What was pressed Apply on; edits made while it writes stay edits. Only what differs from
    // the saved values is written, and never a key that could not be read: an unedited or
    // unknown value is the user's own configuration (a format Tovik does not offer, x509, or
    // "yes" for true) and stays as git holds it.
    const Snapshot edited = snapshot();
    // Copied, as are the unavailable keys below: a load that finishes during the writes would
    // change both members, and the comparison must keep to one state throughout.
    const Snapshot saved = m_original;
    const QStringList unavailable = m_unavailableKeys;
    const auto due = [&](bool changed, const char *key) {
        return changed && !unavailable.contains(QString::fromLatin1(key));
    };
    const bool formatChanged = edited.selectedFormat != saved.selectedFormat;

    if (due(formatChanged, "gpg.format")) {
        const QString format = rawValue(edited.selectedFormat);
        const std::optional<OperationFailure> failure = co_await set(u"gpg.format"_s, format);
        if (!self)
            co_return;
        if (failure) {
            fail(*failure);
            co_return;
        }
        // Only after the write succeeded, so it keeps matching what git holds.
        m_storedFormatText = format;
    }

    // git holds the key of the format in use: a new format brings its own key.
    const bool gpg = edited.selectedFormat == SigningFormat::gpg;
    // Picks the field once, so the edited and the saved value compared below belong to the same
    // format.
    const QString Snapshot::*keyField = gpg ? &Snapshot::gpgSigningKey : &Snapshot::sshSigningKey;
    // Changing from gpg to ssh writes the SSH key even if that field was not edited; otherwise git
    // would go on using the GPG key under the ssh format.
    if (due(formatChanged || edited.*keyField != saved.*keyField, "user.signingkey")) {
        const QString key = trimSpacesAndTabs(edited.*keyField);
        if (key.isEmpty()) {
            // Removing a key that is not set fails in git and is no failure here.
            co_await failureOf(config->unset(u"user.signingkey"_s, GitConfigScope::global, std::nullopt));
            if (!self)
                co_return;
        } else {
            const std::optional<OperationFailure> failure = co_await set(u"user.signingkey"_s, key);
            if (!self)
                co_return;
            if (failure) {
                fail(*failure);
                co_return;
            }
        }
    }

    // Both keys as typed, so the next load finds the other format's key again.
    m_preferences.setValue(gpgKeyPreference, edited.gpgSigningKey);
    m_preferences.setValue(sshKeyPreference, edited.sshSigningKey);

    // saveField() shows its own error and returns nothing, so only the model's life is checked
    // here.
    if (due(edited.gpgProgram != saved.gpgProgram, "gpg.program")) {
        co_await saveField(edited.gpgProgram, u"gpg.program"_s);
        if (!self)
            co_return;
    }
    if (due(edited.sshAllowedSigners != saved.sshAllowedSigners, "gpg.ssh.allowedSignersFile")) {
        co_await saveField(edited.sshAllowedSigners, u"gpg.ssh.allowedSignersFile"_s);
        if (!self)
            co_return;
    }

    // Ties a flag's snapshot field to its git key and to the scope it is reported under, so both
    // flags share one loop.
    struct Flag
    {
        bool Snapshot::*field;
        const char *key;
        const char *scope;
    };
    for (const Flag &flag : {Flag{&Snapshot::signCommits, "commit.gpgsign", "commit"},
                             Flag{&Snapshot::signTags, "tag.gpgsign", "tag"}}) {
        if (!due(edited.*flag.field != saved.*flag.field, flag.key))
            continue;
        const bool sign = edited.*flag.field;
        const std::optional<OperationFailure> failure = co_await set(QString::fromLatin1(flag.key), gitBooleanText(sign));
        if (!self)
            co_return;
        if (failure) {
            fail(*failure);
            co_return;
        }
        // Reached only for a changed flag whose write succeeded, so the usage signals count
        // switches, not presses of Apply.
        reportSigning(flag.scope, sign);
    }
    // The baseline is the snapshot taken at the start, not the fields as they are now. If the
    // program was "a", "b" is being applied and "c" is typed meanwhile, the saved state becomes
    // "b" and "c" still shows as a change.
    setOriginal(edited);
}

// A blank text removes the key; other text is written without surrounding spaces and tabs. As for
// the signing key in apply(), a failing removal is not reported, since a key that is not set fails
// too. The parameters are values because they must outlast the waits.
QCoro::Task<> SigningSettingsViewModel::saveField(QString value, QString key)
{
    QPointer self(this);
    const std::shared_ptr<GitConfigProtocol> config = m_config;
    const QString trimmed = trimSpacesAndTabs(value);
    if (trimmed.isEmpty()) {
        co_await failureOf(config->unset(key, GitConfigScope::global, std::nullopt));
        co_return;
    }
    const std::optional<OperationFailure> failure =
        co_await failureOf(config->set(key, trimmed, GitConfigScope::global, std::nullopt));
    // The write goes on without the model; only the error message needs it.
    if (!self || !failure)
        co_return;
    Log::auth().error("op=settings.signing.saveField reason=%{public}s", failure->logSafeDescription);
    sendUsageSignal(u"settings.signing"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"saveField"_s}});
    setErrorMessage(failure->description);
}

// Takes the text between the first "<" and the first ">" of the selected key's label: in "Name
// <abc>" they stand at 5 and 9, so 3 characters from 6 give "abc".
std::optional<QString> SigningSettingsViewModel::keyEmail() const
{
    // SSH keys carry no e-mail to compare.
    if (m_selectedFormat != SigningFormat::gpg || m_gpgSigningKey.isEmpty())
        return std::nullopt;
    const SigningKeyEntry *entry = findKey(m_availableGPGKeys, m_gpgSigningKey);
    // A key typed by hand, or not listed yet, has no label to read, so there is nothing to
    // compare.
    if (!entry)
        return std::nullopt;
    const qsizetype open = entry->label.indexOf(u'<');
    const qsizetype close = entry->label.indexOf(u'>');
    // A missing ">" gives -1 and is caught by the second test, as is ">" ahead of "<". sliced()
    // must not be given a negative length.
    if (open < 0 || close < open)
        return std::nullopt;
    const QString email = entry->label.sliced(open + 1, close - open - 1).trimmed();
    // "Name <>" holds no address: taken as one, user.email would be emptied and commits
    // authored "<>".
    if (email.isEmpty())
        return std::nullopt;
    return email;
}

// The e-mail is taken before the wait and only locals are used after it, so the model needs no
// guard here. No result means that nothing needs asking: either no e-mail is known or it already
// matches.
QCoro::Task<std::optional<SigningSettingsViewModel::IdentityMismatch>> SigningSettingsViewModel::checkIdentity()
{
    const std::optional<QString> email = keyEmail();
    if (!email)
        co_return std::nullopt;
    const std::shared_ptr<GitConfigProtocol> config = m_config;
    QString current;
    try {
        current = (co_await config->get(u"user.email"_s, GitConfigScope::global, std::nullopt)).value_or(QString());
    } catch (const std::exception &) {
        // Unreadable counts as not set: the user is then offered the key's e-mail.
    }
    // An exact comparison: a difference in upper and lower case alone counts as a mismatch.
    if (current == *email)
        co_return std::nullopt;
    co_return IdentityMismatch{current, *email};
}

QCoro::Task<> SigningSettingsViewModel::syncIdentity()
{
    QPointer self(this);
    // Worked out again from the current selection, not handed over from checkIdentity(): if the
    // user picked another key in between, that key's e-mail is written.
    const std::optional<QString> email = keyEmail();
    if (!email)
        co_return;
    const std::shared_ptr<GitConfigProtocol> config = m_config;
    const std::optional<OperationFailure> failure =
        co_await failureOf(config->set(u"user.email"_s, *email, GitConfigScope::global, std::nullopt));
    // Success changes nothing here, as user.email is not one of the form's fields.
    if (!self || !failure)
        co_return;
    Log::auth().error("op=settings.signing.syncIdentity reason=%{public}s", failure->logSafeDescription);
    sendUsageSignal(u"settings.signing"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"syncIdentity"_s}});
    setErrorMessage(failure->description);
}
