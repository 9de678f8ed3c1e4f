/*
 * Keeps preferences and themes in one temporary directory; member order destroys the engine first,
 * then its preferences, then the directory.
 */
#include "support/TestThemeEngine.h"

using namespace Qt::StringLiterals;

TestThemeEngine::TestThemeEngine()
    : m_preferences(std::make_unique<Preferences>(m_dir.filePath(u"Tovik.ini"_s))),
      m_engine(std::make_unique<ThemeEngine>(*m_preferences, m_dir.filePath(u"Themes"_s)))
{
}

TestThemeEngine::~TestThemeEngine() = default;

QString TestThemeEngine::themesFolder() const { return m_dir.filePath(u"Themes"_s); }
