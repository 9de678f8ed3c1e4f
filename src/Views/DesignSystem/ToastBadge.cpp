/*
 * Draws one toast and moves it. layoutFor breaks the text into at most two lines, derives the card
 * size from them and resizes the widget to the card plus its shadow margins. paintEvent relies on
 * those stored lines and that size, so layoutFor must run before the first paint, and again when
 * the font, text or allowed width changes. The blurred shadow is cached as an image and rebuilt
 * when the widget's size differs. jumpTo and animateTo share one animation pointer, and each stops
 * what the other started before it acts.
 */
#include "Views/DesignSystem/ToastBadge.h"

#include "Models/ThemeFonts.h"
#include "Services/ThemeEngine.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Shadow: black at 0.15, blurred by 8, 4 down.
constexpr int kShadowBlur = 8;
constexpr int kShadowOffset = 4;
constexpr qreal kShadowOpacity = 0.15;

// Three box blurs of the alpha channel approximate a Gaussian; the image is a few hundred pixels.
void blurAlpha(QImage &image, int radius)
{
    // Works in place on a 32-bit image, touching only byte 3 of each pixel, which is alpha in
    // ARGB32 on little-endian machines.
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h;
        const int count = horizontal ? h : w;
        line.resize(size_t(length));
        for (int j = 0; j < count; ++j) {
            auto alphaAt = [&](int i) -> uchar & {
                const int x = horizontal ? i : j;
                const int y = horizontal ? j : i;
                return image.scanLine(y)[x * 4 + 3];
            };
            // The line is copied first because the loop below overwrites pixels whose old values
            // still have to leave the running sum.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = alphaAt(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                // A sliding window: the sum always covers the pixels from i - radius to i +
                // radius, so the cost per pixel does not grow with the radius. With radius 2 the
                // divisor is 5. Pixels beyond the ends count as 0 but the divisor stays, which
                // makes alpha fall off at the image's edges.
                alphaAt(i) = uchar(sum / (2 * radius + 1));
                const int out = i - radius;
                const int in = i + radius + 1;
                sum -= (out >= 0) ? line[size_t(out)] : 0;
                sum += (in < length) ? line[size_t(in)] : 0;
            }
        }
    };
    // Each round spreads the alpha by radius pixels, so three rounds at radius 2 reach 6 pixels,
    // within the 8 that shadowMargins leaves around the shifted shadow.
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

} // namespace

ToastBadge::ToastBadge(const ToastItem &toast, QWidget *parent)
    : QWidget(parent), m_toast(toast), m_opacity(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_opacity->setOpacity(1);
    // The effect stays off while the badge is fully opaque; animateTo and jumpTo switch it on when
    // a fade needs it.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    refreshTheme();
}

void ToastBadge::setToast(const ToastItem &toast)
{
    // Compared before m_toast is replaced. Equal text keeps the lines and the size, so a repaint
    // is enough.
    const bool textChanged = toast.displayText() != m_toast.displayText();
    m_toast = toast;
    if (textChanged)
        layoutFor(m_maxCardWidth);
    update();
}

QString ToastBadge::symbolName() const { return toastSymbolName(m_toast.type); }

void ToastBadge::refreshTheme()
{
    static const Theme fallback = ThemeEngine::fallbackTheme();
    const ThemeEngine *engine = WindowTheme::engineOf(this);
    const Theme &theme = engine ? engine->currentTheme() : fallback;
    m_iconColor = toastColor(m_toast.type, theme.colors);
    const ThemeFont caption = theme.fonts.value_or(ThemeFonts::defaults()).caption;
    m_font = (engine ? engine->resolvedFont(caption, false) : caption).font();
    m_font.setWeight(QFont::Medium);
    // The maximum width is 0 until the first layoutFor, so the call from the constructor only
    // picks colour and font. Later calls must measure again, as the new font can change both line
    // breaks and height.
    if (m_maxCardWidth > 0)
        layoutFor(m_maxCardWidth);
    update();
}

QMargins ToastBadge::shadowMargins()
{
    // The shadow lies 4 lower than the card, so with a blur of 8 the margins are 8 left and right,
    // 4 on top and 12 below.
    return {kShadowBlur, qMax(0, kShadowBlur - kShadowOffset), kShadowBlur, kShadowBlur + kShadowOffset};
}

QSize ToastBadge::layoutFor(int maxCardWidth)
{
    m_maxCardWidth = maxCardWidth;
    // Everything in the card's width that is not text: 16 + 14 + 8 + 16 = 54. A maximum of 400
    // leaves 346 for the text; a maximum below 55 still leaves 1, so the card can then exceed it.
    const int chrome = padding.left() + iconSize + spacing + padding.right();
    const int available = qMax(1, maxCardWidth - chrome);
    // Line breaks in a message (an error's several lines) are kept as line breaks.
    QString flowed = text();
    // QTextLayout breaks at the Unicode line separator, not at a newline character.
    flowed.replace(u'\n', QChar::LineSeparator);
    const QFontMetricsF metrics(m_font);

    QTextLayout layout(flowed, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    m_lines.clear();
    qreal widest = 0;
    layout.beginLayout();
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(available);
        if (index == 1) {
            // The second line takes the rest; what does not fit ends in an ellipsis.
            QString rest = flowed.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            // Separators became spaces above, so all remaining text is measured as one line and
            // cut once. A message of five lines therefore shows its first, then the other four run
            // together up to the ellipsis.
            const QString shown = metrics.elidedText(rest.trimmed(), Qt::ElideRight, available);
            m_lines.append(shown);
            widest = qMax(widest, metrics.horizontalAdvance(shown));
            break;
        }
        m_lines.append(flowed.mid(line.textStart(), line.textLength()).trimmed());
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();

    // Rounded up so that a fraction of a pixel does not make the card narrower than its text.
    const int textWidth = qMin(int(std::ceil(widest)), available);
    const int textHeight = int(std::ceil(metrics.lineSpacing() * qMax<qsizetype>(1, m_lines.size())));
    // The icon sets the least content height. An empty line list still counts as one line here and
    // in paintEvent, and the two must agree for the text to sit centred.
    m_cardSize = QSize(chrome + textWidth, padding.top() + qMax(iconSize, textHeight) + padding.bottom());
    const QMargins margins = shadowMargins();
    const QSize size(m_cardSize.width() + margins.left() + margins.right(),
                     m_cardSize.height() + margins.top() + margins.bottom());
    resize(size);
    update();
    return size;
}

QRect ToastBadge::cardRect() const
{
    const QMargins margins = shadowMargins();
    return {QPoint(margins.left(), margins.top()), m_cardSize};
}

const QImage &ToastBadge::shadow()
{
    const QSize wanted = size();
    // The size alone is a sufficient key: the margins, offset and corner radius are constants, so
    // equal widget sizes give the same shadow. The inner block ends the painter before blurAlpha
    // writes to the pixels.
    if (m_shadow.size() != wanted) {
        QImage image(wanted, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath card;
            card.addRoundedRect(QRectF(cardRect().translated(0, kShadowOffset)), cornerRadius, cornerRadius);
            painter.fillPath(card, Qt::black);
        }
        blurAlpha(image, kShadowBlur / 3);
        // Premultiplied black: only alpha carries the shadow, scaled to its opacity.
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                row[x * 4 + 3] = uchar(std::lround(row[x * 4 + 3] * kShadowOpacity));
        }
        m_shadow = std::move(image);
    }
    return m_shadow;
}

void ToastBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(0, 0, shadow());

    const QRect card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), cornerRadius, cornerRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92f);
    painter.fillPath(shape, fill);

    const QFontMetricsF metrics(m_font);
    const qreal textHeight = metrics.lineSpacing() * qMax<qsizetype>(1, m_lines.size());
    const qreal contentHeight = qMax<qreal>(iconSize, textHeight);
    // Centres the content in the padded area, which absorbs the rounding of the text height in
    // layoutFor. Icon and text block then share centreY, so one line stands level with the icon
    // and two lines straddle it.
    const qreal contentTop = card.top() + padding.top() + (card.height() - padding.top() - padding.bottom() - contentHeight) / 2;
    const qreal centreY = contentTop + contentHeight / 2;
    Symbols::paint(painter, QRectF(card.left() + padding.left(), centreY - iconSize / 2.0, iconSize, iconSize),
                   symbolName(), m_iconColor);

    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal textLeft = card.left() + padding.left() + iconSize + spacing;
    // drawText takes a baseline, not a top edge, hence the ascent added to the top of the text
    // block.
    qreal baseline = centreY - textHeight / 2 + metrics.ascent();
    for (const QString &line : std::as_const(m_lines)) {
        painter.drawText(QPointF(textLeft, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void ToastBadge::jumpTo(QPoint target, qreal opacity)
{
    if (m_animation) {
        // Stopping an animation midway does not emit finished, so the handler connected in
        // animateTo does not run and cannot delete the badge or touch the effect afterwards.
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    move(target);
    m_opacity->setOpacity(opacity);
    m_opacity->setEnabled(opacity < 1);
}

void ToastBadge::animateTo(QPoint target, qreal opacity, bool deleteWhenDone)
{
    // Once set, the flag stays: a later animateTo without deletion does not clear it.
    m_leaving = m_leaving || deleteWhenDone;
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    // Already in place, so no animation is started. A badge to be deleted must not return here,
    // because its deletion hangs on the finished signal.
    if (pos() == target && qFuzzyCompare(m_opacity->opacity(), opacity) && !deleteWhenDone) {
        m_opacity->setEnabled(opacity < 1);
        return;
    }
    // The opacity effect renders the badge through an extra image: it is on only while fading.
    m_opacity->setEnabled(true);
    auto *group = new QParallelAnimationGroup(this);
    // No start values are set, so both animations begin at the current position and opacity. A
    // badge redirected halfway continues from where it is instead of jumping.
    auto *move = new QPropertyAnimation(this, "pos", group);
    move->setDuration(animationMilliseconds);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    move->setEndValue(target);
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", group);
    fade->setDuration(animationMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setEndValue(opacity);
    group->addAnimation(move);
    group->addAnimation(fade);
    connect(group, &QAbstractAnimation::finished, this, [this, group, deleteWhenDone] {
        // Clears the pointer only if it still refers to this group, so a newer animation is not
        // forgotten.
        if (m_animation == group)
            m_animation = nullptr;
        group->deleteLater();
        if (deleteWhenDone) {
            deleteLater();
            return;
        }
        m_opacity->setEnabled(m_opacity->opacity() < 1);
    });
    m_animation = group;
    group->start();
}
