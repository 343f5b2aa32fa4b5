// Installs what the remote debugger needs of the runner (start-up).
#pragma once

void Runner_InstallDebuggerHost();
