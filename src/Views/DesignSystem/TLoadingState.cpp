/*
 * Centres a spinner and a line of text in a pane, with equal stretches above and below. Unlike the
 * button and the banner, it takes its colours from the widget's palette, not from theme tokens.
 */
#include "Views/DesignSystem/TLoadingState.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

TLoadingState::TLoadingState(const QString &text, QWidget *parent)
    : QWidget(parent), m_spinner(new TSpinner(this)), m_label(new QLabel(text, this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(textStyleFont(TextStyle::body));
    m_label->setObjectName(QStringLiteral("loading.text"));

    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    column->addStretch(1);

    setAccessibleName(text);
    new ThemeObserver(this, [this] { applyColors(); });
    applyColors();
}

QString TLoadingState::text() const { return m_label->text(); }

void TLoadingState::applyColors()
{
    m_spinner->setColor(foregroundStyle(palette(), ForegroundLevel::secondary));
    // The label's palette is copied and only its text role replaced, so its other roles stay as
    // they were. The spinner gets the same secondary colour.
    QPalette colours = m_label->palette();
    colours.setColor(QPalette::WindowText, foregroundStyle(palette(), ForegroundLevel::secondary));
    m_label->setPalette(colours);
}
