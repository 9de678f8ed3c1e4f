#pragma once

#include "Views/Common/FileChooser.h"
#include "Views/Welcome/RepositorySheetDialog.h"

class CloneSheetModel;
class QMessageBox;
class TovikTextField;

// The sheet that clones a remote repository into a folder, over its model. An empty clone brings
// up the alert that offers its first commit and push.
class CloneRepositorySheet : public RepositorySheetDialog
{
    Q_OBJECT

public:
    CloneRepositorySheet(CloneSheetModel *model, FileChooser saveChooser = saveFileDialog(), QWidget *parent = nullptr);

    CloneSheetModel *model() const;
    TovikTextField *urlField() const { return m_url; }
    TovikTextField *destinationField() const { return m_destination; }
    TButton *browseButton() const { return m_browse; }
    // The empty-repository alert while it is open.
    QMessageBox *emptyRepoPrompt() const;

protected:
    void showEvent(QShowEvent *event) override;
    void cancelRequested() override;

private:
    void showModel();
    void showPrompt();
    void browse();

    QPointer<CloneSheetModel> m_model;
    FileChooser m_chooser;
    TovikTextField *m_url;
    TovikTextField *m_destination;
    TButton *m_browse;
    QPointer<QMessageBox> m_prompt;
};
