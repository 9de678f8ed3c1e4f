#include "ViewModels/ChangesPaneViewModel.h"


ChangesPaneViewModel::ChangesPaneViewModel(GitServiceProtocol *git, const RepoEntry &repo, QObject *parent)
    : QObject(parent), m_git(git), m_repo(repo)
{
}
