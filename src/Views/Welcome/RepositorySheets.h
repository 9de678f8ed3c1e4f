#pragma once

class AppViewModel;
class CloneRepositorySheet;
class GitServiceProtocol;
class InitRepositorySheet;
class Preferences;
class QWidget;
class Scheduler;

// The clone and initialise sheets as the welcome screen shows them: window-modal on `parent`,
// deleted when they close, and every repository they make opened through the application model.
// The service, preferences and scheduler must outlive the sheet.
CloneRepositorySheet *presentCloneSheet(AppViewModel &app, GitServiceProtocol &service, Preferences &preferences,
                                        Scheduler &scheduler, QWidget *parent);
InitRepositorySheet *presentInitSheet(AppViewModel &app, GitServiceProtocol &service, QWidget *parent);
