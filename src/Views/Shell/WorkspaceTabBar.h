#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class AppViewModel;
class DesktopSettingsProtocol;
class QAbstractButton;
class QHBoxLayout;
class WorkspaceTabItem;

// The strip above the active repository: one tab per open repository, in the model's order, then
// the button that opens a further repository. It keeps nothing but hover and press feedback;
// every click goes straight to the model.
class WorkspaceTabBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int inset = 4;
    static constexpr int separatorHeight = 20;

    // The desktop settings tell whether to animate; without them the bar animates.
    WorkspaceTabBar(AppViewModel *model, int tabHeight, DesktopSettingsProtocol *desktop = nullptr,
                    QWidget *parent = nullptr);

    // The widgets of the row in their order: tabs, separators and the open button.
    QList<QWidget *> rowWidgets() const;
    WorkspaceTabItem *itemFor(const QUuid &tab) const { return m_items.value(tab); }
    QAbstractButton *openButton() const { return m_openButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    bool reducesMotion() const;

    QPointer<AppViewModel> m_model;
    QPointer<DesktopSettingsProtocol> m_desktop;
    int m_tabHeight;
    QHBoxLayout *m_row;
    QAbstractButton *m_openButton;
    QHash<QUuid, WorkspaceTabItem *> m_items;
    QList<QWidget *> m_separators;
};
