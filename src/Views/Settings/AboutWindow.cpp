#include "Views/Settings/AboutWindow.h"

#include "Models/FileSystemError.h"
#include "Services/LocalizationManager.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Views/Common/Divider.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/ThemeObserver.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Half of this is also the credits panel's top and bottom margin, 6 / 2 = 3 pixels, which keeps
// scrolled text off the panel's edges.
constexpr int kCornerRadius = 6;

// Works on a copy of the base font, so the family and other attributes carry over and only size
// and weight differ.
QFont sizedFont(const QFont &base, qreal pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// Plain text format shows any markup in the given text literally. The label is created without a
// parent and gets one when it is added to the window's layout.
QLabel *plainLabel(const QString &text, const QString &objectName, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    return label;
}

// The whole document, or the reason it cannot be read.
QString readCredits(const QString &path)
{
    QFile file(path);
    // Failures here are thrown with the path in front; loadCredits() catches them and turns them
    // into an empty optional.
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(path + u": "_s + file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() has no way to report an error in its result, so the file's state is checked before
    // a partly read document could be used.
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(path + u": "_s + file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy object that does its work when converted to a QString. The explicit
    // type forces that here; with auto, hasError() below would be asked before anything was
    // decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FileSystemError(path + u": not UTF-8 text"_s);
    return text;
}

} // namespace

AboutWindow::AboutWindow(const AppInfo &info, const std::optional<QString> &credits, const QIcon &icon,
                         QWidget *parent)
    : QWidget(parent), m_hasCredits(credits.has_value())
{
    setObjectName(u"about.window"_s);
    // Escape closes the window that holds this content, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window scope lets Escape work while the focus is in another widget of the same window, such
    // as the credits browser.
    escape->setContext(Qt::WindowShortcut);
    // This widget may sit inside another window, so the top-level one is closed rather than just
    // this content.
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(14);

    // A null icon adds no label at all, so the column closes up instead of keeping an empty
    // square.
    if (!icon.isNull()) {
        m_icon = new QLabel;
        m_icon->setObjectName(u"about.icon"_s);
        m_icon->setAlignment(Qt::AlignCenter);
        m_icon->setFixedSize(iconSize, iconSize);
        // Passing the pixel ratio gives a pixmap with enough pixels for a high-density screen: at
        // a ratio of 2, up to twice iconSize per side.
        m_icon->setPixmap(icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
    }

    m_name = plainLabel(info.appName(), u"about.app-name"_s, sizedFont(font(), 22, QFont::DemiBold));
    column->addWidget(m_name);

    m_version = plainLabel(localizedFormat(u"Version %@ (%@)"_s, {info.appVersion(), info.appBuild()}),
                           u"about.version"_s, sizedFont(font(), 12));
    column->addWidget(m_version);

    if (const QString copyright = info.appCopyright(); !copyright.isEmpty()) {
        m_copyright = plainLabel(copyright, u"about.copyright"_s, sizedFont(font(), 10));
        m_copyright->setWordWrap(true);
        m_copyright->setContentsMargins(20, 0, 20, 0);
        column->addWidget(m_copyright);
    }

    // The column has no side margins, so rows that need an inset bring their own; a layout around
    // the divider gives it 24 pixels on each side.
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(24, 0, 24, 0);
    divider->addWidget(new Divider());
    column->addLayout(divider);

    m_acknowledgements = plainLabel(localized(u"Acknowledgements"_s), u"about.acknowledgements"_s,
                                    sizedFont(font(), 11, QFont::DemiBold));
    column->addWidget(m_acknowledgements);

    // The rounded panel paints the background; the browser inside is transparent.
    m_creditsPanel = new QWidget;
    m_creditsPanel->setObjectName(u"about.credits-panel"_s);
    // The filter lets this class paint the panel without a QWidget subclass for it.
    m_creditsPanel->installEventFilter(this);
    auto *panelLayout = new QVBoxLayout(m_creditsPanel);
    panelLayout->setContentsMargins(0, kCornerRadius / 2, 0, kCornerRadius / 2);
    m_credits = new QTextBrowser;
    m_credits->setObjectName(u"about.credits-scroll"_s);
    m_credits->setFrameShape(QFrame::NoFrame);
    m_credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Links are shown, never followed: the browser would otherwise load them in place.
    m_credits->setOpenLinks(false);
    m_credits->setOpenExternalLinks(false);
    m_credits->viewport()->setAutoFillBackground(false);
    m_credits->setFont(sizedFont(font(), 11));
    m_credits->document()->setDocumentMargin(12);
    // Only an absent value brings the fallback line; credits that are present but empty are set as
    // HTML and leave the panel blank.
    if (credits)
        m_credits->setHtml(*credits);
    else
        m_credits->setPlainText(localized(u"Open source credits unavailable."_s));
    panelLayout->addWidget(m_credits);
    auto *panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(20, 0, 20, 0);
    panelRow->addWidget(m_creditsPanel);
    // The stretch gives the credits the height left over when the window grows.
    column->addLayout(panelRow, 1);

    new ThemeObserver(this, [this] { recolour(); });
    // Must come after all the widgets are built, because recolour() uses the labels, the browser
    // and the panel.
    recolour();
}

// An absent file is logged as information and a file that exists but cannot be read or decoded as
// an error; the caller gets an empty optional either way. Only FileSystemError is caught, so other
// exceptions pass through.
std::optional<QString> AboutWindow::loadCredits(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        Log::app().info("op=about.creditsLoaded ok=false");
        return std::nullopt;
    }
    try {
        QString credits = readCredits(path);
        Log::app().info("op=about.creditsLoaded ok=true");
        return credits;
    } catch (const FileSystemError &error) {
        Log::app().error("op=about.creditsLoaded reason=%{public}s", logSafeDescription(error));
        return std::nullopt;
    }
}

// Prefers the icon built into the resources and falls back to the application's window icon. That
// one can be null if none was set, a case the constructor handles.
QIcon AboutWindow::applicationIcon()
{
    const QString own = u":/icons/com.tovik.Tovik.svg"_s;
    if (QFileInfo::exists(own))
        return QIcon(own);
    return QGuiApplication::windowIcon();
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_creditsPanel && event->type() == QEvent::Paint) {
        QPainter painter(m_creditsPanel);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Base);
        // Scales the alpha the palette colour already has: an opaque base becomes 0.4, one at 0.5
        // becomes 0.2.
        fill.setAlphaF(0.4f * fill.alphaF());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_creditsPanel->rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, fill);
        // True ends the handling, so the panel's own paint event does not run after this one; its
        // children still paint themselves on top.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::recolour()
{
    const QColor secondary = foregroundStyle(palette(), ForegroundLevel::secondary);
    QList<QLabel *> secondaryLabels{m_version, m_acknowledgements};
    if (m_copyright)
        secondaryLabels.append(m_copyright);
    for (QLabel *label : secondaryLabels) {
        // Changes only the text role of each label's own palette and leaves its other colours
        // alone.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, secondary);
        label->setPalette(colours);
    }
    // The document keeps its own colours; the fallback line is secondary text.
    QPalette browser = m_credits->palette();
    // A transparent base lets the rounded fill of the panel show through the browser.
    browser.setColor(QPalette::Base, Qt::transparent);
    browser.setColor(QPalette::Text, m_hasCredits ? palette().color(QPalette::Text) : secondary);
    m_credits->setPalette(browser);
    // The fill is computed from the palette while painting, so the panel needs a repaint to pick
    // up the new colour.
    m_creditsPanel->update();
}
