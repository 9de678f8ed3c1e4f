/*
 * Builds the remotes window once and from then on redraws parts of it whenever the model signals a
 * change. User actions go to the model through small methods, and the answers return as signals
 * that pick the content page, switch the add section between its button and its form, or list the
 * pending changes. No remote data is kept here except the one remote awaiting confirmation of its
 * removal. The constructor's order matters: widgets come first, then connections, then a first
 * drawing, and the load is started after all of these.
 */
#include "Views/Sidebar/ManageRemotesSheet.h"

#include "Models/TextTrimming.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/RemoteListModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/Common/DestructiveAlert.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TInlineBanner.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "ViewModels/RemoteListModel.h"
#include "Views/Sidebar/RemoteRowDelegate.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int standardPadding = 16;


// Labels made here show their text literally. Qt's default is to guess the format, so a string
// that looks like markup would be rendered as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Qt reports the main Return key and the keypad's Enter as different keys, so both are tested.
bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. m_form
// and m_pending must therefore stay declared before the fields, buttons and label that take them
// as parent.
ManageRemotesSheet::ManageRemotesSheet(std::shared_ptr<ManageRemotesSheetModel> model, QWidget *parent)
    : QDialog(parent), m_model(std::move(model)),
      m_title(plainLabel(localized(u"Manage Remotes"_s), this)),
      m_done(new TButton(localized(u"Done"_s), TButtonKind::secondary, this)),
      m_content(new QStackedWidget(this)), m_loadingLabel(plainLabel(localized(u"Loading remotes…"_s), this)),
      m_loadErrorBanner(new TInlineBanner(TBannerKind::error, QString(), std::nullopt, this)),
      m_list(new QListView(this)), m_emptyTitle(plainLabel(localized(u"No remotes configured"_s), this)),
      m_emptySubtitle(plainLabel(localized(u"Add a remote to push and pull from a server."_s), this)),
      m_divider1(new Divider(this)), m_divider2(new Divider(this)),
      m_addRemote(new TButton(localized(u"Add Remote"_s), TButtonKind::ghost, this)), m_form(new QWidget(this)),
      m_nameField(new TovikTextField(m_form)), m_urlField(new TovikTextField(m_form)),
      m_add(new TButton(localized(u"Add"_s), TButtonKind::primary, m_form)),
      m_cancelAdd(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, m_form)),
      m_addErrorBanner(new TInlineBanner(TBannerKind::error, QString(), std::nullopt, this)),
      m_pending(new QWidget(this)), m_pendingLabel(plainLabel(QString(), m_pending))
{
    setWindowTitle(localized(u"Manage Remotes"_s));
    // Blocks input to the parent window while the sheet is open; unrelated windows of the
    // application stay usable.
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);

    m_title->setFont(designFont(15, u"semibold"_s));
    m_done->setAccessibleName(localized(u"Done"_s));
    // Return belongs to the add form's fields; Escape closes the sheet as Done does.
    m_done->setAutoDefault(false);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(standardPadding, standardPadding, standardPadding, standardPadding);
    header->addWidget(m_title);
    // A change of the remotes waits for the fetches and pushes started before it: the sheet
    // says so while it does.
    m_pending->setObjectName(u"remotes.pending"_s);
    auto *pendingSpinner = new TSpinner(m_pending);
    // applyTheme looks this spinner up by its object name, as it does the loading spinner, so a
    // changed name must be changed there too.
    pendingSpinner->setObjectName(u"remotes.pending.spinner"_s);
    m_pendingLabel->setObjectName(u"remotes.pending.text"_s);
    m_pendingLabel->setFont(textStyleFont(TextStyle::caption));
    auto *pendingRow = new QHBoxLayout(m_pending);
    pendingRow->setContentsMargins(12, 0, 0, 0);
    pendingRow->setSpacing(6);
    pendingRow->addWidget(pendingSpinner, 0, Qt::AlignVCenter);
    pendingRow->addWidget(m_pendingLabel, 1, Qt::AlignVCenter);
    header->addWidget(m_pending, 1);
    // While the pending row is hidden it takes no room, and this stretch fills the gap so that
    // Done stays at the right edge. When the row is shown, its stretch factor of 1 wins over the 0
    // here and it gets the free width.
    header->addStretch(0);
    header->addWidget(m_done);

    // Loading.
    auto *loadingPage = new QWidget(m_content);
    auto *spinner = new TSpinner(loadingPage);
    spinner->setObjectName(u"remotes.spinner"_s);
    auto *loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->setSpacing(8);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addWidget(m_loadingLabel, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_loadingLabel->setParent(loadingPage);
    m_loadingLabel->setFont(textStyleFont(TextStyle::caption));

    // Failed load.
    auto *errorPage = new QWidget(m_content);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(standardPadding, 0, standardPadding, 0);
    errorColumn->setSpacing(8);
    errorColumn->addStretch(1);
    errorColumn->addWidget(m_loadErrorBanner);
    errorColumn->addStretch(1);
    m_loadErrorBanner->setParent(errorPage);

    // The list; a list view paints its rows through the delegate, no widget per row.
    auto *delegate = new RemoteRowDelegate(m_list);
    m_list->setModel(m_model->remoteList());
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view follow the pointer with no button held, for the hover tint that the delegate
    // paints.
    m_list->setMouseTracking(true);
    // A remote with a separate push URL has a third text line, so row heights differ and the view
    // must ask for each size.
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAccessibleName(localized(u"Remotes"_s));
    m_list->setParent(m_content);
    // The trash click arrives as a model index and is turned into its remote at once, while the
    // row number still fits the list. It leads to the same confirmation as the context menu's
    // Remove.
    connect(delegate, &RemoteRowDelegate::removeRequested, this,
            [this](const QModelIndex &index) { requestRemoval(m_model->remoteList()->remoteAt(index.row())); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        const QModelIndex index = m_list->indexAt(point);
        if (!index.isValid())
            return;
        QMenu *menu = makeContextMenu(index.row());
        // popup returns immediately and the menu is a child of the sheet, so without this
        // attribute each opened menu would stay in memory until the sheet is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // For a scroll area the requested point is in viewport coordinates, so it is the viewport
        // that must map it to the screen.
        menu->popup(m_list->viewport()->mapToGlobal(point));
    });

    // No remotes: the block sits where the list's rows would.
    auto *emptyPage = new QWidget(m_content);
    auto *emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(0, 20, 0, 20);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptySubtitle, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_emptyTitle->setParent(emptyPage);
    m_emptySubtitle->setParent(emptyPage);
    m_emptyTitle->setFont(textStyleFont(TextStyle::callout));
    m_emptySubtitle->setFont(textStyleFont(TextStyle::caption));

    // The order of these four calls fixes the page numbers 0 to 3 that updateContent uses:
    // loading, error, list, empty. A page inserted between them shifts the later numbers.
    m_content->addWidget(loadingPage);
    m_content->addWidget(errorPage);
    m_content->addWidget(m_list);
    m_content->addWidget(emptyPage);

    // The add section.
    m_addRemote->setSymbol(u"plus"_s);
    m_addRemote->setAccessibleName(localized(u"Add remote"_s));
    m_addRemote->setAutoDefault(false);
    m_nameField->setPlaceholderText(localized(u"Name"_s));
    m_nameField->setAccessibleName(localized(u"Remote name"_s));
    m_nameField->setFixedWidth(nameFieldWidth);
    m_urlField->setPlaceholderText(localized(u"URL"_s));
    m_urlField->setAccessibleName(localized(u"Remote URL"_s));
    m_add->setAccessibleName(localized(u"Add remote"_s));
    // Push buttons in a dialog are auto-default unless told otherwise. The other buttons made here
    // are opted out, so Add remains the one that Return presses outside the two fields.
    m_add->setDefault(true);
    m_cancelAdd->setAccessibleName(localized(u"Cancel add remote"_s));
    m_cancelAdd->setAutoDefault(false);
    auto *formRow = new QHBoxLayout(m_form);
    formRow->setContentsMargins(0, 0, 0, 0);
    formRow->setSpacing(8);
    formRow->addWidget(m_nameField, 0, Qt::AlignVCenter);
    formRow->addWidget(m_urlField, 1, Qt::AlignVCenter);
    formRow->addWidget(m_add, 0, Qt::AlignVCenter);
    formRow->addWidget(m_cancelAdd, 0, Qt::AlignVCenter);
    auto *addSection = new QVBoxLayout;
    addSection->setContentsMargins(standardPadding, standardPadding, standardPadding, standardPadding);
    addSection->setSpacing(8);
    addSection->addWidget(m_addRemote, 0, Qt::AlignLeft);
    addSection->addWidget(m_form);
    addSection->addWidget(m_addErrorBanner);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_divider1);
    column->addWidget(m_content, 1);
    column->addWidget(m_divider2);
    column->addLayout(addSection);

    // Lets eventFilter see the fields' key presses before the fields handle them and before the
    // dialog can act on Return.
    m_nameField->installEventFilter(this);
    m_urlField->installEventFilter(this);
    // Done takes the reject path, which is also what QDialog does on Escape, so both ways of
    // closing behave alike.
    connect(m_done, &QPushButton::clicked, this, &ManageRemotesSheet::reject);
    connect(m_addRemote, &QPushButton::clicked, this, &ManageRemotesSheet::beginAddRemote);
    connect(m_add, &QPushButton::clicked, this, &ManageRemotesSheet::submitNewRemote);
    connect(m_cancelAdd, &QPushButton::clicked, this, &ManageRemotesSheet::cancelAddRemote);
    connect(m_nameField, &QLineEdit::textChanged, this, &ManageRemotesSheet::updateAddSection);
    connect(m_urlField, &QLineEdit::textChanged, this, &ManageRemotesSheet::updateAddSection);
    connect(m_model.get(), &ManageRemotesSheetModel::contentChanged, this, &ManageRemotesSheet::updateContent);
    connect(m_model.get(), &ManageRemotesSheetModel::addSectionChanged, this, &ManageRemotesSheet::updateAddSection);
    // Submitting leaves the typed text in place. It is cleared when the model reports the remote
    // as added, or on Cancel, so text whose add has not succeeded remains available for
    // correction.
    connect(m_model.get(), &ManageRemotesSheetModel::remoteAdded, this, &ManageRemotesSheet::clearFields);
    connect(m_model.get(), &ManageRemotesSheetModel::pendingChangesChanged, this, &ManageRemotesSheet::updatePending);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    updateContent();
    updateAddSection();
    updatePending();
    // Started after the connections and the first drawing, so that a signal sent during this call
    // already finds its slot and a later state is not overwritten by the initial one.
    m_model->loadRemotes();
    ThemePainting::fillBackground(this, &ThemeTokens::panel);
}

// The body runs before the shared pointer is released, so the model hears of the closing even when
// the sheet was its last owner. Other owners may keep the model alive after this.
ManageRemotesSheet::~ManageRemotesSheet() { m_model->windowClosed(); }

const QList<RemoteEntry> &ManageRemotesSheet::remotes() const { return m_model->remotes(); }

bool ManageRemotesSheet::isLoading() const { return m_model->isLoading(); }

const std::optional<QString> &ManageRemotesSheet::loadError() const { return m_model->loadError(); }

bool ManageRemotesSheet::isAddingRemote() const { return m_model->isAddingRemote(); }

const std::optional<QString> &ManageRemotesSheet::addError() const { return m_model->addError(); }

// The order of the tests sets the priority: loading hides an error, and an error hides the rows.
// With three remotes listed and a load running the result is loading; the same three rows with an
// error set give error.
ManageRemotesSheet::ContentState ManageRemotesSheet::contentState() const
{
    if (m_model->isLoading())
        return ContentState::loading;
    if (m_model->loadError())
        return ContentState::error;
    return m_model->remoteList()->rowCount() > 0 ? ContentState::list : ContentState::empty;
}

// The model is told first, because its addSectionChanged signal leads to updateAddSection, which
// shows the form holding the name field that is to take the focus.
void ManageRemotesSheet::beginAddRemote()
{
    m_model->beginAddRemote();
    m_nameField->setFocus(Qt::OtherFocusReason);
}

// Passes the text as typed, without trimming. Return in a field also comes here and does not look
// at whether Add is enabled, so blank text can reach the model.
void ManageRemotesSheet::submitNewRemote() { m_model->submitNewRemote(m_nameField->text(), m_urlField->text()); }

void ManageRemotesSheet::cancelAddRemote()
{
    clearFields();
    m_model->cancelAddRemote();
}

// Clearing a field that held text emits textChanged, so updateAddSection runs and disables Add
// without a further call.
void ManageRemotesSheet::clearFields()
{
    m_nameField->clear();
    m_urlField->clear();
}

void ManageRemotesSheet::requestRemoval(const RemoteEntry &remote)
{
    // One confirmation at a time; a closed one may still wait for its deletion.
    if (m_removalAlert && m_removalAlert->isVisible())
        return;
    // Stored before the alert opens, since its confirm callback takes the remote from here. The
    // check above keeps a second request from replacing it while the question on screen still
    // names the first remote.
    m_remoteToDelete = remote;
    m_removalAlert = openDestructiveAlert(
        this, localized(u"Remove Remote"_s),
        localizedFormat(u"Are you sure you want to remove the remote '%@'? This will remove all remote-tracking branches and configuration for this remote."_s,
                        {remote.name}),
        localized(u"Remove"_s), [this] { confirmRemoveRemote(); }, [this] { m_remoteToDelete.reset(); });
}

void ManageRemotesSheet::confirmRemoveRemote()
{
    if (!m_remoteToDelete)
        return;
    // Copied and reset before the model is called, so a repeated confirmation finds nothing to
    // remove and code that runs during the call sees no removal awaiting an answer.
    const RemoteEntry remote = *m_remoteToDelete;
    m_remoteToDelete.reset();
    m_model->removeRemote(remote.name, remote.fetchURL);
}

void ManageRemotesSheet::copyToClipboard(const QString &url)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first so the read-back below tests this copy. If the clipboard already held the same
    // URL, a failed setText would otherwise look like a success.
    clipboard->clear();
    clipboard->setText(url);
    // setText reports nothing: a clipboard that does not read back the text did not take it.
    if (clipboard->text() != url && m_model->toastManager())
        m_model->toastManager()->show(localized(u"Could not copy to clipboard"_s), ToastType::warning, 4);
}

// The actions capture their own copy of the remote, so they still act on the remote that was
// clicked if the list changes while the menu is open. The push entry appears when that URL differs
// from the fetch URL. The sheet is the menu's parent, and a caller that wants it gone sooner must
// arrange that itself.
QMenu *ManageRemotesSheet::makeContextMenu(int row)
{
    const RemoteEntry remote = m_model->remoteList()->remoteAt(row);
    auto *menu = new QMenu(this);
    menu->addAction(localized(u"Copy Fetch URL"_s), this,
                    [this, remote] { copyToClipboard(RemoteListModel::shownURL(remote.fetchURL)); });
    if (remote.pushURL != remote.fetchURL) {
        menu->addAction(localized(u"Copy Push URL"_s), this,
                        [this, remote] { copyToClipboard(RemoteListModel::shownURL(remote.pushURL)); });
    }
    menu->addSeparator();
    menu->addAction(localizedFormat(u"Remove '%@'"_s, {remote.name}), this, [this, remote] { requestRemoval(remote); });
    return menu;
}

bool ManageRemotesSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in a field submits, exactly like Add, and is consumed so the dialog does not press
    // its default button with the same key.
    if ((watched == m_nameField || watched == m_urlField) && event->type() == QEvent::KeyPress
        && isReturn(static_cast<QKeyEvent *>(event))) {
        submitNewRemote();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ManageRemotesSheet::changeEvent(QEvent *event)
{
    // The empty-state labels derive their colours from the sheet's palette, so a palette change
    // has to recompute them.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void ManageRemotesSheet::updateContent()
{
    switch (contentState()) {
    case ContentState::loading:
        m_content->setCurrentIndex(0);
        break;
    case ContentState::error:
        // The banner gets its text before its page is shown, so an earlier message does not appear
        // with it.
        m_loadErrorBanner->setTitle(m_model->loadError().value_or(QString()));
        m_content->setCurrentIndex(1);
        break;
    case ContentState::list:
        m_content->setCurrentIndex(2);
        break;
    case ContentState::empty:
        m_content->setCurrentIndex(3);
        break;
    }
}

// Runs on the model's signal and on every edit of either field. The Add Remote button and the form
// are shown alternately, and the error banner needs the form to be open as well as an error.
void ManageRemotesSheet::updateAddSection()
{
    const bool isAdding = m_model->isAddingRemote();
    m_addRemote->setVisible(!isAdding);
    m_form->setVisible(isAdding);
    // Both fields need more than spaces and tabs: the name "origin" with a URL of two spaces
    // leaves Add disabled.
    m_add->setEnabled(!trimSpacesAndTabs(m_nameField->text()).isEmpty()
                      && !trimSpacesAndTabs(m_urlField->text()).isEmpty());
    m_addErrorBanner->setVisible(isAdding && m_model->addError().has_value());
    m_addErrorBanner->setTitle(m_model->addError().value_or(QString()));
}

void ManageRemotesSheet::updatePending()
{
    const QStringList &pending = m_model->pendingChanges();
    m_pending->setVisible(!pending.isEmpty());
    // One change per line. The sheet's height is fixed, so a taller header takes its extra room
    // from the content area, which has the column's stretch.
    m_pendingLabel->setText(pending.join(u'\n'));
}

// The spinners are found by name and used without a null check, so both must exist before the
// first call.
void ManageRemotesSheet::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_pendingLabel, tokens.fg2);
    m_pending->findChild<TSpinner *>(u"remotes.pending.spinner"_s)->setColor(tokens.fg2);
    setTextColor(m_loadingLabel, tokens.fg2);
    setTextColor(m_emptyTitle, foregroundStyle(palette(), ForegroundLevel::secondary));
    setTextColor(m_emptySubtitle, foregroundStyle(palette(), ForegroundLevel::tertiary));
    m_content->findChild<TSpinner *>(u"remotes.spinner"_s)->setColor(tokens.accent);
    QPalette listPalette = m_list->palette();
    // An item view fills its background with the Base colour; setting it to the panel colour makes
    // the list blend into the sheet.
    listPalette.setColor(QPalette::Base, tokens.panel);
    m_list->setPalette(listPalette);
    update();
}
