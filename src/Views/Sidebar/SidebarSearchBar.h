#pragma once

#include <QtWidgets/QWidget>

class QLineEdit;
class QToolButton;
class SearchModeToggle;
class SidebarSearch;
class TSymbol;

// The search field at the top of the sidebar's list: the query, its clear button while it holds
// text, and the whole-word and regular-expression toggles, all bound to one SidebarSearch.
class SidebarSearchBar final : public QWidget
{
    Q_OBJECT

public:
    // The search must outlive the bar.
    explicit SidebarSearchBar(SidebarSearch &search, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    SearchModeToggle *wordToggle() const { return m_word; }
    SearchModeToggle *regexToggle() const { return m_regex; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void syncFromSearch();
    void applyTheme();

    SidebarSearch &m_search;
    TSymbol *m_symbol;
    QLineEdit *m_field;
    QToolButton *m_clear;
    SearchModeToggle *m_word;
    SearchModeToggle *m_regex;
};
