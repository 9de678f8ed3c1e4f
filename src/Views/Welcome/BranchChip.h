#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class TSymbol;

// A branch's name in a faint capsule, with a check mark before the current branch's.
class BranchChip : public QWidget
{
    Q_OBJECT

public:
    BranchChip(const QString &name, bool isCurrent, QWidget *parent = nullptr);

    QString name() const;
    bool isCurrent() const { return m_check != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    TSymbol *m_check = nullptr;
    QLabel *m_label;
};
