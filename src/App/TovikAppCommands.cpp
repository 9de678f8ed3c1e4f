#include "App/TovikApp.h"

#include "ViewModels/RepoCommandFlows.h"

QCoro::Task<> TovikApp::menuFetch()
{
    return m_flows->fetch(CommandRoute::menu);
}

QCoro::Task<> TovikApp::menuPull()
{
    return m_flows->pull(CommandRoute::menu, PullStrategy::merge);
}

QCoro::Task<> TovikApp::menuPush()
{
    return m_flows->push(CommandRoute::menu, false);
}
