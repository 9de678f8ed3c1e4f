#pragma once

#include "Models/ThemeCategory.h"
#include "Models/ThemePalette.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// One compiled-in catalogue theme. Only its id is ever stored (the chosen palette); the themes
// themselves are data of the program and never change at run time.
struct TovikTheme
{
    QString id;   // "dala", "kok-bolat": the stored key
    QString name; // shown as it stands: "Kök Bolat"
    ThemeCategory category = ThemeCategory::signature;
    QString tag;  // one line: the mood, an em dash, the colours
    ThemePalette palette;

    friend bool operator==(const TovikTheme &, const TovikTheme &) = default;

    // The 23 themes in display order, "dala" first.
    static const QList<TovikTheme> &catalogue();
    // The catalogue theme with exactly this id, or null.
    static const TovikTheme *find(QStringView id);

    // Each theme is built once, on first use, and shared by every reader on every thread.
    static const TovikTheme &dala();
    static const TovikTheme &kokBolat();
    static const TovikTheme &aqsaray();
    static const TovikTheme &shoq();
    static const TovikTheme &koshpendi();
    static const TovikTheme &qaghaz();
    static const TovikTheme &jailau();
    static const TovikTheme &tugel();
    static const TovikTheme &koke();
    static const TovikTheme &sarsyn();
    static const TovikTheme &aiqyn();
    static const TovikTheme &qara();
    static const TovikTheme &aqKyzyl();
    static const TovikTheme &janar();
    static const TovikTheme &altynZhol();
    static const TovikTheme &tunPerde();
    static const TovikTheme &kunDala();
    static const TovikTheme &ivoryFrame();
    static const TovikTheme &crimsonFrame();
    static const TovikTheme &neoAlmaty();
    static const TovikTheme &fluor();
    static const TovikTheme &aquarelle();
    static const TovikTheme &kazakhstan();
};
