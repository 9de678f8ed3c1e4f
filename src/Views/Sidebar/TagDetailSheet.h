#pragma once

#include <QtWidgets/QDialog>

// A tag's description, as git shows it, in a window-modal sheet: the title "Tag: <name>", Done
// (also Escape) and the text verbatim, monospaced, selectable and scrolling.
class TagDetailSheet final : public QDialog
{
    Q_OBJECT

public:
    TagDetailSheet(const QString &tagName, const QString &detail, QWidget *parent = nullptr);

    static constexpr int sheetWidth = 500;
    static constexpr int sheetHeight = 400;
};
