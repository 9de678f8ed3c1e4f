#pragma once

#include "Views/Common/FileChooser.h"
#include "Views/Welcome/RepositorySheetDialog.h"

class InitSheetModel;
class TovikTextField;

// The sheet that creates a repository in a folder, with an optional first branch, over its model.
class InitRepositorySheet : public RepositorySheetDialog
{
    Q_OBJECT

public:
    InitRepositorySheet(InitSheetModel *model, FileChooser folderChooser = folderDialog(), QWidget *parent = nullptr);

    InitSheetModel *model() const;
    TovikTextField *directoryField() const { return m_directory; }
    TovikTextField *branchField() const { return m_branch; }
    TButton *browseButton() const { return m_browse; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showModel();
    void chooseDirectory();

    QPointer<InitSheetModel> m_model;
    FileChooser m_chooser;
    TovikTextField *m_directory;
    TovikTextField *m_branch;
    TButton *m_browse;
};
