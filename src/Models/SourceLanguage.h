#pragma once

#include <QtCore/QString>

// The language a file's text is coloured as, known from its path alone. Never stored.
enum class SourceLanguage {
    swift,
    python,
    javascript,
    typescript,
    go,
    rust,
    c,
    cpp,
    java,
    ruby,
    kotlin,
    dart,
    php,
    shell,
    sql,
    html,
    css,
    yaml,
    json,
    toml,
    markdown,
    dockerfile,
    unknown
};

// Only the last path component counts: its extension (the text after its last ".", any case)
// when that is known, else its whole name (Dockerfile, Makefile, .gitignore, ...). Anything
// else is unknown.
SourceLanguage sourceLanguage(const QString &path);
