// Stands beside the scripted module where the communication library would.
