#pragma once

#include <QStringList>

// `pyrello --notification-agent`: the process that shows the app's scheduled
// notifications while the app is closed. Runs without a window.
namespace notification_agent_process {

// True when the command line asks for the agent (its first argument).
bool isRequested(int argc, char **argv);

// This executable started as the agent.
QStringList command();

// Runs the agent until the session bus goes away; returns the exit code.
// Ends at once with 0 when another agent already runs, with 1 (and says so)
// without a session bus, with 2 when other arguments follow.
int run(int argc, char **argv);

} // namespace notification_agent_process
