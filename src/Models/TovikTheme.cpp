/*
 * Turns the compiled-in rows of colour strings into themes and hands them out by reference. Each
 * accessor made by the macro finds its row by id through build, which converts both palettes with
 * tokensOf, and keeps the result in a static of its own. The catalogue copies those results into
 * one list, and find searches that list. So the first call of catalogue or find builds whichever
 * themes are not built yet, while a single accessor builds just its own.
 */
#include "Models/TovikTheme.h"

#include "Models/HexColor.h"
#include "Models/ThemeCatalogueData.h"

#include <QtCore/QLatin1StringView>

#include <cstdlib>

namespace {

using ThemeCatalogueData::PaletteRow;
using ThemeCatalogueData::ThemeRow;

QColor hex(const char *text) { return colorFromHex(QString::fromLatin1(text)); }

QColor withOpacity(const char *text, double opacity)
{
    QColor color = hex(text);
    color.setAlphaF(float(opacity));
    return color;
}

// The row's arrays are read by position, so their order in the table must match the indices here;
// a swapped pair would still compile and only show as wrong colours.
ThemeTokens tokensOf(const PaletteRow &row)
{
    ThemeTokens tokens;
    tokens.window = hex(row.surfaces[0]);
    tokens.panel = hex(row.surfaces[1]);
    tokens.raised = hex(row.surfaces[2]);
    tokens.input = hex(row.surfaces[3]);
    tokens.fg = hex(row.surfaces[4]);
    tokens.fg2 = hex(row.surfaces[5]);
    tokens.fg3 = hex(row.surfaces[6]);
    // Both borders share one base colour and differ only in alpha, so what lies beneath shows
    // through them.
    tokens.stroke = withOpacity(row.borderBase, row.strokeOpacity);
    tokens.strokeSoft = withOpacity(row.borderBase, row.strokeSoftOpacity);
    tokens.accent = hex(row.accents[0]);
    tokens.accentBright = hex(row.accents[1]);
    tokens.accentText = hex(row.accents[2]);
    tokens.add = hex(row.status[0]);
    tokens.del = hex(row.status[1]);
    tokens.mod = hex(row.status[2]);
    tokens.info = hex(row.status[3]);
    for (const char *lane : row.lanes)
        tokens.lanes.append(hex(lane));
    return tokens;
}

// Compares the ids as text, not as pointers, and takes the first row that matches. The name is
// decoded as UTF-8 because it can hold letters such as "ö", which Latin-1 would turn into two
// characters.
TovikTheme build(const char *id)
{
    for (const ThemeRow &row : ThemeCatalogueData::rows()) {
        if (QLatin1StringView(row.id) == QLatin1StringView(id)) {
            return TovikTheme{QString::fromUtf8(row.id), QString::fromUtf8(row.name), row.category,
                              QString::fromUtf8(row.tag), ThemePalette{tokensOf(row.dark), tokensOf(row.light)}};
        }
    }
    // Every constant below names a row of the table; a missing one is a build fault.
    std::abort();
}

} // namespace

// The function-local static is initialised once even when several threads call at the same time,
// and the reference stays good until the program exits. An id that matches no row compiles and
// aborts at the first call.
#define TOVIK_CATALOGUE_THEME(function, id)                                                        \
    const TovikTheme &TovikTheme::function()                                                       \
    {                                                                                              \
        static const TovikTheme theme = build(id);                                                 \
        return theme;                                                                              \
    }

TOVIK_CATALOGUE_THEME(dala, "dala")
TOVIK_CATALOGUE_THEME(kokBolat, "kok-bolat")
TOVIK_CATALOGUE_THEME(aqsaray, "aqsaray")
TOVIK_CATALOGUE_THEME(shoq, "shoq")
TOVIK_CATALOGUE_THEME(koshpendi, "koshpendi")
TOVIK_CATALOGUE_THEME(qaghaz, "qaghaz")
TOVIK_CATALOGUE_THEME(jailau, "jailau")
TOVIK_CATALOGUE_THEME(tugel, "tugel")
TOVIK_CATALOGUE_THEME(koke, "koke")
TOVIK_CATALOGUE_THEME(sarsyn, "sarsyn")
TOVIK_CATALOGUE_THEME(aiqyn, "aiqyn")
TOVIK_CATALOGUE_THEME(qara, "qara")
TOVIK_CATALOGUE_THEME(aqKyzyl, "aq-kyzyl")
TOVIK_CATALOGUE_THEME(janar, "janar")
TOVIK_CATALOGUE_THEME(altynZhol, "altyn-zhol")
TOVIK_CATALOGUE_THEME(tunPerde, "tun-perde")
TOVIK_CATALOGUE_THEME(kunDala, "kun-dala")
TOVIK_CATALOGUE_THEME(ivoryFrame, "ivory-frame")
TOVIK_CATALOGUE_THEME(crimsonFrame, "crimson-frame")
TOVIK_CATALOGUE_THEME(neoAlmaty, "neo-almaty")
TOVIK_CATALOGUE_THEME(fluor, "fluor")
TOVIK_CATALOGUE_THEME(aquarelle, "aquarelle")
TOVIK_CATALOGUE_THEME(kazakhstan, "kazakhstan")

#undef TOVIK_CATALOGUE_THEME

const QList<TovikTheme> &TovikTheme::catalogue()
{
    // The list holds copies: the "dala" entry equals dala() but has another address, so themes are
    // compared by id or value, not by pointer.
    static const QList<TovikTheme> themes{
        dala(),      kokBolat(),  aqsaray(),    shoq(),         koshpendi(), qaghaz(),
        jailau(),    tugel(),     koke(),       sarsyn(),       aiqyn(),     qara(),
        aqKyzyl(),   janar(),     altynZhol(),  tunPerde(),     kunDala(),   ivoryFrame(),
        crimsonFrame(), neoAlmaty(), fluor(),   aquarelle(),    kazakhstan(),
    };
    return themes;
}

const TovikTheme *TovikTheme::find(QStringView id)
{
    // The match is case-sensitive: "Dala" finds nothing. A found pointer leads into the static
    // list, so the caller may keep it but does not own it.
    for (const TovikTheme &theme : catalogue()) {
        if (theme.id == id)
            return &theme;
    }
    return nullptr;
}
