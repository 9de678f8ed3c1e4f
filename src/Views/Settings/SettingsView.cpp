#include "Views/Settings/SettingsView.h"

#include "Services/LocalizationManager.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "ViewModels/GitSettingsViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Common/Divider.h"
#include "Views/Common/Retranslation.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ToastOverlay.h"
#include "Views/Settings/AppearanceSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/GitSettingsTab.h"
#include "Views/Settings/KeyboardSettingsTab.h"
#include "Views/Settings/SigningSettingsTab.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QHideEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both texts are shown as written, in every language.
const QString kFailedText = u"Some settings failed to save"_s;
const QString kSavedText = u"Settings saved"_s;

} // namespace

SettingsView::SettingsView(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(u"settings.window"_s);
    setWindowTitle(localized(u"Settings"_s));
    setModal(false);
    setSizeGripEnabled(false);

    m_toasts = new ToastManager(m_services.scheduler, this);
    m_general = new GeneralSettingsViewModel(m_services.preferences, m_services.appearance,
                                             m_services.localization, m_services.engine, this);
    m_git = new GitSettingsViewModel(m_services.gitConfig, m_services.prober, m_services.preferences,
                                     m_services.executor, this);
    m_signing = new SigningSettingsViewModel(m_services.gitConfig, m_services.signingKeys, m_services.preferences,
                                             this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(u"settings.tabview"_s);
    m_tabs->setDocumentMode(true);
    addTab(new AppearanceSettingsTab(m_general, m_services.engine, m_services.chooser), localized(u"Appearance"_s),
           u"paintbrush"_s, u"settings.tab.appearance"_s);
    addTab(new GeneralSettingsTab(m_general), localized(u"General"_s), u"gear"_s, u"settings.tab.general"_s);
    addTab(new GitSettingsTab(m_git, m_services.chooser), localized(u"Git"_s), u"arrow.triangle.branch"_s,
           u"settings.tab.git"_s);
    addTab(new SigningSettingsTab(m_signing, m_services.chooser), localized(u"Signing"_s), u"signature"_s,
           u"settings.tab.signing"_s);
    addTab(new KeyboardSettingsTab(m_services.keybindings), localized(u"Keyboard"_s), u"keyboard"_s,
           u"settings.tab.keyboard"_s);
    m_tabs->setCurrentIndex(0);
    column->addWidget(m_tabs, 1);

    column->addWidget(new Divider());

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized(u"Cancel"_s));
    m_apply = new QPushButton(localized(u"Apply"_s));
    m_ok = new QPushButton(localized(u"OK"_s));
    // Return means OK wherever the focus is; a focused Cancel or Apply does not take it over.
    m_cancel->setAutoDefault(false);
    m_apply->setAutoDefault(false);
    m_ok->setAutoDefault(false);
    m_ok->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &SettingsView::cancel);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(false); });
    connect(m_ok, &QPushButton::clicked, this, [this] { apply(true); });
    connect(m_general, &GeneralSettingsViewModel::hasChangesChanged, this, &SettingsView::updateButtons);
    connect(m_general, &GeneralSettingsViewModel::languageApplied, this, &SettingsView::retranslateOpenWindows);
    connect(m_git, &GitSettingsViewModel::hasChangesChanged, this, &SettingsView::updateButtons);
    connect(m_signing, &SigningSettingsViewModel::hasChangesChanged, this, &SettingsView::updateButtons);

    m_overlay = new ToastOverlay(m_toasts, this);
    new ThemeObserver(this, [this] { refreshTabIcons(); });
    refreshTabIcons();
    updateButtons();

    // As wide as the tabs are laid out for; as tall as they need.
    resize(std::max(windowWidth, minimumSizeHint().width()), sizeHint().height());
}

SettingsView::~SettingsView() = default;

void SettingsView::addTab(QWidget *content, const QString &title, const QString &symbol, const QString &identifier)
{
    // The tab's own form keeps its name; the page around it carries the tab's.
    auto *page = new QWidget;
    page->setObjectName(identifier);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    const int index = m_tabs->addTab(page, title);
    m_tabs->tabBar()->setTabData(index, identifier);
    m_tabs->setTabToolTip(index, title);
    m_tabSymbols.append(symbol);
}

void SettingsView::refreshTabIcons()
{
    const QColor color = foregroundStyle(palette(), ForegroundLevel::primary);
    for (int index = 0; index < m_tabSymbols.size(); ++index)
        m_tabs->setTabIcon(index, Symbols::icon(m_tabSymbols[index], color));
}

QMessageBox *SettingsView::identityAlert() const
{
    return m_identityAlert.data();
}

bool SettingsView::hasChanges() const
{
    return m_general->hasChanges() || m_git->hasChanges() || m_signing->hasChanges();
}

std::optional<QString> SettingsView::identityMismatchMessage() const
{
    if (!m_mismatchInfo)
        return std::nullopt;
    return localizedFormat(u"Your git email (%@) does not match the signing key email (%@). Commits may appear "
                           u"unverified on GitHub.\n\n\"Update Email\" will set your git email to %@."_s,
                           {m_mismatchInfo->currentEmail, m_mismatchInfo->keyEmail, m_mismatchInfo->keyEmail});
}

void SettingsView::retranslateOpenWindows()
{
    // Every window of the program, this one included, shows the chosen language at once.
    LocalizationManager &localization = m_services.localization;
    retranslateWidgets([&localization](const QString &text) { return localization.relookup(text); });
    // Texts a widget composes or paints itself (counts, headings, dates) are made again by the
    // widget on Qt's own notice, which reaches every widget of every window.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(qApp, &languageChange);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->update();
}

void SettingsView::updateButtons()
{
    // A write started while the loads still read would store half-read fields and remove the
    // keys not read yet; two writes at once would race each other.
    m_apply->setEnabled(!isBusy() && hasChanges());
    m_ok->setEnabled(!isBusy());
}

void SettingsView::setBusyCounts(int loads, int runs)
{
    const bool wasBusy = isBusy();
    m_loadsRunning = loads;
    m_runsRunning = runs;
    updateButtons();
    if (wasBusy != isBusy())
        Q_EMIT busyChanged(isBusy());
}

void SettingsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window coming back from the minimised state is the same showing.
    if (event->spontaneous())
        return;
    ++m_showing;
    loadAll();
}

void SettingsView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    ++m_showing;
    // A write in flight commits the engine when it ends; reverting now would have it commit
    // the reverted theme beside the written settings. Its end reverts instead.
    if (m_runsRunning > 0) {
        m_revertAfterRun = true;
        return;
    }
    // Does nothing after Cancel or a closing write: the engine then holds no snapshot.
    if (m_services.engine)
        m_services.engine->revert();
}

void SettingsView::closeEvent(QCloseEvent *event)
{
    // QDialog would reject (that is, cancel); a plain close keeps the models' edits.
    QWidget::closeEvent(event);
}

void SettingsView::reject()
{
    cancel();
}

void SettingsView::cancel()
{
    // A write in flight is let finish whole; the models and the engine then go back to what it
    // saved (see endRun). Reverting now would have it write half of the reverted values.
    if (m_runsRunning > 0) {
        m_revertAfterRun = true;
        done(QDialog::Rejected);
        return;
    }
    m_general->revert();
    m_git->revert();
    m_signing->revert();
    if (m_services.engine)
        m_services.engine->revert();
    done(QDialog::Rejected);
}

QCoro::Task<> SettingsView::loadAll()
{
    QPointer self(this);
    const quint64 showing = m_showing;
    setBusyCounts(m_loadsRunning + 1, m_runsRunning);
    // The stored values may have changed while the window was closed (the toolbar's appearance).
    m_general->reload();
    if (m_services.engine)
        m_services.engine->saveSnapshot();
    co_await m_git->load();
    if (!self)
        co_return;
    // A window closed meanwhile loads no further.
    if (m_showing == showing) {
        co_await m_signing->loadSettings();
        if (!self)
            co_return;
        // Listing the keys runs gpg and ssh-keygen: the lists fill in when they come, and
        // Apply and OK wait only for the settings they write.
        if (m_showing == showing)
            m_signing->detectKeys();
    }
    setBusyCounts(m_loadsRunning - 1, m_runsRunning);
}

void SettingsView::apply(bool dismiss)
{
    if (isBusy())
        return;
    m_dismissAfterApply = dismiss;
    applyAll();
}

QCoro::Task<> SettingsView::applyAll()
{
    QPointer self(this);
    setBusyCounts(m_loadsRunning, m_runsRunning + 1);

    m_general->apply();
    co_await m_git->apply();
    if (!self)
        co_return;
    co_await m_signing->apply();
    if (!self)
        co_return;
    // The theme choice is kept whatever happened to the other settings.
    if (m_services.engine)
        m_services.engine->commit();

    if (m_revertAfterRun) {
        endRun();
        co_return;
    }
    if (anyWriteFailed()) {
        keepAppliedTheme();
        m_toasts->show(kFailedText, ToastType::error, 5.0);
        endRun();
        co_return;
    }

    const std::optional<SigningSettingsViewModel::IdentityMismatch> mismatch = co_await m_signing->checkIdentity();
    if (!self)
        co_return;
    if (m_revertAfterRun) {
        endRun();
        co_return;
    }
    if (mismatch || !m_dismissAfterApply)
        keepAppliedTheme();
    endRun();
    if (mismatch) {
        m_mismatchInfo = mismatch;
        showIdentityAlert();
        co_return;
    }
    showSaved();
}

void SettingsView::keepAppliedTheme()
{
    // The window stays open: a later Cancel goes back to what this write saved, not further.
    if (m_services.engine)
        m_services.engine->saveSnapshot();
}

void SettingsView::endRun()
{
    setBusyCounts(m_loadsRunning, m_runsRunning - 1);
    if (m_runsRunning > 0 || !m_revertAfterRun)
        return;
    // Cancelled or closed while it wrote: what it wrote stays, and the models show just that.
    m_revertAfterRun = false;
    m_general->revert();
    m_git->revert();
    m_signing->revert();
    if (m_services.engine)
        m_services.engine->revert();
}

bool SettingsView::anyWriteFailed() const
{
    return m_general->hasChanges() || m_git->errorMessage().has_value() || m_signing->errorMessage().has_value();
}

void SettingsView::showSaved()
{
    m_toasts->show(kSavedText, ToastType::notice, 3.0);
    if (m_dismissAfterApply)
        done(QDialog::Accepted);
}

void SettingsView::showIdentityAlert()
{
    if (m_identityAlert)
        m_identityAlert->close();
    const QString title = localized(u"Signing Identity Mismatch"_s);
    auto *alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setObjectName(u"settings.identity-mismatch"_s);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(identityMismatchMessage().value_or(QString()));
    // E-mail addresses as the configuration holds them, never markup.
    if (auto *informative = alert->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    QPushButton *update = alert->addButton(localized(u"Update Email"_s), QMessageBox::AcceptRole);
    update->setObjectName(u"alert.update-email"_s);
    QPushButton *manual = alert->addButton(localized(u"Edit Manually"_s), QMessageBox::RejectRole);
    manual->setObjectName(u"alert.edit-manually"_s);
    alert->setDefaultButton(update);
    alert->setEscapeButton(manual);
    connect(alert, &QMessageBox::buttonClicked, this, [this, update](QAbstractButton *button) {
        if (button == update)
            updateEmail();
        else
            editManually();
    });
    m_identityAlert = alert;
    alert->open();
}

void SettingsView::editManually()
{
    m_tabs->setCurrentIndex(gitTabIndex);
}

void SettingsView::updateEmail()
{
    if (isBusy())
        return;
    runUpdateEmail();
}

QCoro::Task<> SettingsView::runUpdateEmail()
{
    QPointer self(this);
    setBusyCounts(m_loadsRunning, m_runsRunning + 1);

    co_await m_signing->syncIdentity();
    if (!self)
        co_return;
    // A failed write must not be reported as saved, nor close the window over its error.
    if (m_signing->errorMessage()) {
        if (!m_revertAfterRun)
            m_toasts->show(kFailedText, ToastType::error, 5.0);
        endRun();
        co_return;
    }
    co_await m_git->load();
    if (!self)
        co_return;
    const bool cancelled = m_revertAfterRun;
    endRun();
    if (!cancelled)
        showSaved();
}
