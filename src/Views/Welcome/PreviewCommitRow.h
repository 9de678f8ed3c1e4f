#pragma once

#include "Models/CommitEntry.h"

#include <QtWidgets/QWidget>

class QLabel;

// One commit of the welcome preview's recent commits, "preview.commit": its abbreviated hash
// in orange, its subject on one line (cut with an ellipsis), its author and how long ago it was
// written, in the given secondary colour.
class PreviewCommitRow final : public QWidget
{
    Q_OBJECT

public:
    // The orange of hashes and notes, as the Markdown view draws inline code.
    static const QColor orange;

    // `now` is the moment the date is told against.
    PreviewCommitRow(const CommitEntry &commit, const QDateTime &now, const QColor &secondary,
                     QWidget *parent = nullptr);

    // Words the date anew against `now`.
    void refreshDate(const QDateTime &now);

private:
    QDateTime m_date;
    QLabel *m_dateLabel;
};
