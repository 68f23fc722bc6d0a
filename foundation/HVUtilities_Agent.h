#pragma once
// The main program and the device-file agent meet through a settings switch, the
// agent's window (its caption's local socket) and the agent's file in the program folder.

// Whether the user allows the agent: the Boolean value "Agent" under \Software\Halvoran
// of the current user (the key is created when missing); allowed when the value is
// absent or the key cannot be opened. A value of another kind reaches the caller as
// hv::ERegistryException.
bool IsAgentEnabled();
// Whether the agent runs for this user (its window "Halvoran Agent" answers).
bool IsAgentRunning();
// Starts the agent from the program's folder with the argument "HRFile". When its file
// is missing, says so unless ASilent; a start that fails is not reported.
void StartAgent(bool ASilent);
