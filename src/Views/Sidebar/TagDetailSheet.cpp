/*
 * Builds a fixed-size dialog around one tag's text. The constructor makes all the widgets, and
 * afterwards only the applyTheme lambda touches them, called once directly and then by the theme
 * observer.
 */
#include "Views/Sidebar/TagDetailSheet.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

TagDetailSheet::TagDetailSheet(const QString &tagName, const QString &detail, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"tag-detail-sheet"_s);
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    setWindowTitle(localizedFormat(u"Tag: %@"_s, {tagName}));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(localizedFormat(u"Tag: %@"_s, {tagName}), this);
    title->setObjectName(u"tag-detail-sheet.title"_s);
    // A tag name may contain characters such as < and &, which the label's automatic format
    // detection could take for markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyleFont(TextStyle::headline));
    header->addWidget(title);
    header->addStretch(1);
    auto *done = new TButton(localized(u"Done"_s), TButtonKind::secondary, this);
    done->setObjectName(u"tag-detail-sheet.done"_s);
    // Escape also ends a QDialog through reject, so both ways out give the same result.
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    layout->addLayout(header);

    auto *text = new QPlainTextEdit(this);
    text->setObjectName(u"tag-detail-sheet.text"_s);
    text->setReadOnly(true);
    // This has to follow setReadOnly, which sets the interaction flags itself and would undo the
    // keyboard selection.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(textStyleFont(TextStyle::body, true));
    text->setPlainText(detail);
    layout->addWidget(text, 1);

    ThemePainting::fillBackground(this, &ThemeTokens::panel);
    // The captures are copies because the lambda is used after the constructor has returned. Both
    // widgets are children of the sheet.
    const auto applyTheme = [this, title, text] {
        const ThemeTokens &tokens = ThemePainting::tokensOf(this);
        ThemePainting::setTextColor(title, tokens.fg);
        // The text sits in a field of the theme, like every text field of the sheets.
        QPalette colours = text->palette();
        colours.setColor(QPalette::Base, tokens.input);
        colours.setColor(QPalette::Text, tokens.fg);
        text->setPalette(colours);
    };
    new ThemeObserver(this, applyTheme);
    applyTheme();
}
