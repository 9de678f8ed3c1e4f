/*
 * Lets the user arrange the steps of an interactive rebase and hands the result to the caller as a
 * plan. Edits from the action menu, the exec fields and the reword dialog go into one
 * RebaseEntriesModel, whose signals refresh the header, the buttons and the row editors. Rows can
 * shift while a menu or dialog is open, so these hold an entry's id and not its row number. Start
 * and Cancel only call the caller's handlers: the sheet stays open until dismiss(). The entries
 * are loaded when the sheet is shown, not when it is built.
 */
#include "Views/Rebase/InteractiveRebaseSheet.h"

#include "Services/LocalizationManager.h"
#include "Services/RebaseActionNames.h"
#include "ViewModels/RebaseEntriesModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Rebase/ExecStepEditor.h"
#include "Views/Rebase/RebaseRowDelegate.h"
#include "Views/Rebase/RewordMessageDialog.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, &ThemeTokens::stroke);
    return line;
}

} // namespace

InteractiveRebaseSheet::InteractiveRebaseSheet(const QString &ontoBranch, QList<RebaseTodoEntry> initialEntries,
                                               StartHandler onStart, CancelHandler onCancel, QWidget *parent)
    : QDialog(parent), m_onto(ontoBranch), m_initialEntries(std::move(initialEntries)), m_onStart(std::move(onStart)),
      m_onCancel(std::move(onCancel)), m_model(new RebaseEntriesModel(this)),
      m_delegate(new RebaseRowDelegate(m_model, this)),
      m_title(new QLabel(localized(u"Interactive Rebase"_s), this)), m_subtitle(new QLabel(this)),
      m_topDivider(divider(this)), m_list(new QListView(this)), m_bottomDivider(divider(this)),
      m_startRefusal(new QLabel(this)),
      m_autosquash(new TButton(localized(u"Autosquash"_s), TButtonKind::secondary, this)),
      m_addExec(new TButton(localized(u"Add Exec"_s), TButtonKind::secondary, this)),
      m_cancel(new TButton(localized(u"Cancel"_s), TButtonKind::secondary, this)),
      m_start(new TButton(localized(u"Start Rebase"_s), TButtonKind::primary, this))
{
    setObjectName(u"rebase-sheet"_s);
    setWindowTitle(localized(u"Interactive Rebase"_s));
    // With the height fixed, a refusal that appears takes its room from the list, the one
    // stretching item of the column.
    setFixedSize(600, 500);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(textStyleFont(TextStyle::headline));
    m_subtitle->setObjectName(u"rebase-sheet.subtitle"_s);
    // The text is made with the branch name: as plain text, a "<" in it is shown and not read as
    // markup.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(textStyleFont(TextStyle::subheadline));

    m_list->setObjectName(u"rebase-sheet.commit-list"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that size for the others, so exec rows and commit rows
    // must be equally tall.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // A dropped row goes in between two others and does not replace the one under it.
    m_list->setDragDropOverwriteMode(false);
    m_list->setDropIndicatorShown(true);
    // No click or key opens an editor; syncExecEditors() alone does, for the exec rows.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_startRefusal->setObjectName(u"rebase-sheet.start-refusal"_s);
    m_startRefusal->setTextFormat(Qt::PlainText);
    m_startRefusal->setWordWrap(true);
    m_startRefusal->setFont(textStyleFont(TextStyle::callout));
    m_startRefusal->hide();

    m_autosquash->setObjectName(u"rebase-sheet.autosquash"_s);
    m_autosquash->setToolTip(localized(u"Rearrange fixup!/squash! commits next to their targets"_s));
    m_autosquash->setAccessibleName(localized(u"Autosquash fixup and squash commits"_s));
    m_addExec->setObjectName(u"rebase-sheet.add-exec"_s);
    m_addExec->setToolTip(localized(u"Add a shell command to run between steps"_s));
    m_addExec->setAccessibleName(localized(u"Add exec step"_s));
    m_cancel->setObjectName(u"rebase-sheet.cancel"_s);
    m_cancel->setAccessibleName(localized(u"Cancel rebase"_s));
    // A push button in a dialog is auto-default and takes over Enter while it has the focus.
    // Turned off here and for the two buttons below, so that Enter stays with Start.
    m_cancel->setAutoDefault(false);
    m_start->setObjectName(u"rebase-sheet.start"_s);
    m_start->setAccessibleName(localized(u"Start interactive rebase"_s));
    m_start->setDefault(true);
    for (TButton *button : {m_autosquash, m_addExec})
        button->setAutoDefault(false);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(4);
    header->addWidget(m_title);
    header->addWidget(m_subtitle);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(m_autosquash);
    footer->addWidget(m_addExec);
    footer->addStretch(1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_start);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_topDivider);
    column->addWidget(m_list, 1);
    column->addWidget(m_bottomDivider);
    // The sentence stands above the buttons; hidden, it takes no room.
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 16, 16, 16);
    bottom->setSpacing(8);
    bottom->addWidget(m_startRefusal);
    bottom->addLayout(footer);
    column->addLayout(bottom);

    connect(m_model, &RebaseEntriesModel::entriesChanged, this, &InteractiveRebaseSheet::entriesChanged);
    // Connected after setModel(), so the view handles each of these signals first. This matters
    // for a reset, where the view drops its editors: new ones must be opened after that, not
    // before.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &InteractiveRebaseSheet::syncExecEditors);
    connect(m_model, &QAbstractItemModel::modelReset, this, &InteractiveRebaseSheet::syncExecEditors);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &InteractiveRebaseSheet::syncExecEditors);
    connect(m_delegate, &RebaseRowDelegate::actionMenuRequested, this,
            [this](int row, QPoint at) { openActionMenu(row, at); });
    connect(m_delegate, &RebaseRowDelegate::editMessageRequested, this, &InteractiveRebaseSheet::editMessage);
    connect(m_autosquash, &QPushButton::clicked, this, [this] { m_model->autosquash(m_onto); });
    connect(m_addExec, &QPushButton::clicked, this, [this] {
        m_model->appendExec();
        m_list->scrollToBottom();
    });
    connect(m_cancel, &QPushButton::clicked, this, &InteractiveRebaseSheet::reject);
    connect(m_start, &QPushButton::clicked, this, &InteractiveRebaseSheet::start);

    new ThemeObserver(this, [this] { applyTheme(); });
    applyTheme();
    // The model has not been given the entries yet; this sets the texts and buttons to match until
    // showEvent() fills it.
    entriesChanged();
    fillBackground(this, &ThemeTokens::panel);
}

InteractiveRebaseSheet::~InteractiveRebaseSheet() = default;

QString InteractiveRebaseSheet::headerText() const { return m_subtitle->text(); }

// The same initial entries are offered at every showing, so m_initialEntries has to stay as it was
// passed in. The fill comes before the base class handles the event.
void InteractiveRebaseSheet::showEvent(QShowEvent *event)
{
    // Filled on the first showing only: a second one keeps the edits.
    m_model->fillIfEmpty(m_initialEntries);
    QDialog::showEvent(event);
}

// Works everything out afresh from the model and keeps no state of its own, so it can be called at
// any time, as the constructor does. The button follows canStart() and the sentence
// startRefusal(), two separate answers of the model.
void InteractiveRebaseSheet::entriesChanged()
{
    m_subtitle->setText(RebaseEntriesModel::headerText(m_onto, m_model->rowCount()));
    m_start->setEnabled(m_model->canStart());
    const QString refusal = m_model->startRefusal();
    m_startRefusal->setText(refusal);
    m_startRefusal->setVisible(!refusal.isEmpty());
    m_autosquash->setEnabled(m_model->canAutosquash());
}

// Compares every row's action with whether an editor is open on it, and changes only the rows that
// disagree. With the rows commit, exec, commit and one editor left open on row 2, it opens one on
// row 1 and closes that of row 2. An exec row whose editor is open keeps it, and with it the
// cursor and focus of a field being typed in.
void InteractiveRebaseSheet::syncExecEditors()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        const bool exec = RebaseAction(index.data(RebaseEntriesModel::ActionRole).toInt()) == RebaseAction::exec;
        if (exec && !m_list->isPersistentEditorOpen(index))
            m_list->openPersistentEditor(index);
        else if (!exec && m_list->isPersistentEditorOpen(index))
            m_list->closePersistentEditor(index);
    }
}

// Gives null for a row outside the list. The menu deletes itself when it closes, so a caller must
// not hold on to the pointer beyond that.
QMenu *InteractiveRebaseSheet::openActionMenu(int row, QPoint globalPosition)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const QModelIndex index = m_model->index(row);
    const QString identifier = index.data(RebaseEntriesModel::RowIdentifierRole).toString() + u".action"_s;
    const QUuid id = index.data(RebaseEntriesModel::IdRole).toUuid();
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(identifier);
    menu->setAccessibleName(
        localizedFormat(u"Action for commit %@"_s, {index.data(RebaseEntriesModel::ShortHashRole).toString()}));
    for (const RebaseAction action : allRebaseActions()) {
        QAction *item = menu->addAction(displayName(action));
        item->setObjectName(identifier + u'.' + rawValue(action));
        // The row is found again by its entry: the list may have changed while the menu was open.
        connect(item, &QAction::triggered, this, [this, id, action] {
            // A negative row means that the entry has gone since the menu was opened.
            const int at = m_model->rowOf(id);
            if (action != RebaseAction::exec) {
                m_model->setAction(at, action);
                return;
            }
            // The commit stays; its command goes on a line of its own just after it.
            if (at >= 0)
                focusExecStep(m_model->insertExecAfter(at));
        });
    }
    // popup() returns at once, unlike exec(): the choice arrives later through triggered, which is
    // why the lambdas capture by value.
    menu->popup(globalPosition);
    return menu;
}

// Needs the step's editor to exist already. It does after an insertion, because rowsInserted runs
// syncExecEditors() before the inserting call returns. Without an editor the row is only scrolled
// into view.
void InteractiveRebaseSheet::focusExecStep(const QUuid &id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    m_list->scrollTo(index);
    // indexWidget() also finds persistent editors, and the cast gives null when the row has none.
    if (auto *editor = qobject_cast<ExecStepEditor *>(m_list->indexWidget(index)))
        editor->field()->setFocus();
}

void InteractiveRebaseSheet::editMessage(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const RebaseTodoEntry &entry = m_model->entries().at(row);
    m_rewordText = RebaseEntriesModel::messageToEdit(entry);
    // Names the entry being edited from here until the dialog reports finished.
    m_rewordingId = entry.id;
    auto *editor = new RewordMessageDialog(m_rewordText, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Kept so that dismiss() can close an editor that is still open.
    m_rewordEditor = editor;
    // The dialog reports finished before accepted: the entry is named here, not read back.
    connect(editor, &QDialog::accepted, this, [this, editor, id = entry.id] {
        // Reached on accepting alone: after a cancel the model keeps the message it had.
        m_rewordText = editor->text();
        m_model->setRewordMessage(id, m_rewordText);
    });
    // Save, Cancel and any other way of closing the editor end the editing.
    connect(editor, &QDialog::finished, this, [this] { m_rewordingId.reset(); });
    // open() does not wait for the dialog, so this method has returned before either handler above
    // runs.
    editor->open();
}

// Asks canStart() again, so the rule holds for calls that do not come through the button. The plan
// is taken from the model at this moment, with all edits made so far.
void InteractiveRebaseSheet::start()
{
    if (!m_model->canStart() || !m_onStart)
        return;
    m_onStart(m_model->plan(m_onto));
}

// Does not call the base class, which would close the dialog. Escape and the window's close button
// end up here too, so they also only notify the caller.
void InteractiveRebaseSheet::reject()
{
    if (m_onCancel)
        m_onCancel();
}

// The way the sheet really closes. It calls done() directly and not reject(), which would only run
// the cancel handler and leave the sheet open.
void InteractiveRebaseSheet::dismiss()
{
    if (m_rewordEditor)
        m_rewordEditor->close();
    QDialog::done(QDialog::Rejected);
}

void InteractiveRebaseSheet::applyTheme()
{
    const ThemeTokens &tokens = tokensOf(this);
    setTextColor(m_title, tokens.fg);
    setTextColor(m_subtitle, tokens.fg2);
    setTextColor(m_startRefusal, tokens.fg2);
    QPalette colours = m_list->palette();
    // The list fills its background with the Base role; the panel colour makes it blend into the
    // sheet.
    colours.setColor(QPalette::Base, tokens.panel);
    m_list->setPalette(colours);
}
