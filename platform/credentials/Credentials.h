#pragma once
// The one secret the program keeps: an athlete's password for the online service.
// It lives in the desktop keyring (Secret Service, through libsecret) when one answers
// within a short time, otherwise in a file under $XDG_CONFIG_HOME/Halvoran/ that only
// the user can read (mode 0600). Table files never hold it.

#include <QString>

namespace hv {

// The stored password of the athlete; empty when none is stored.
QString ReadLoginPassword(const QString &athlete);

// Stores the password for the athlete (an empty password removes it). False when
// neither the keyring nor the file could take it.
bool WriteLoginPassword(const QString &athlete, const QString &password);

// Moves a stored password to an athlete's new name (nothing when none is stored).
bool RenameLoginPassword(const QString &oldName, const QString &newName);

// The file used when no keyring answers.
QString CredentialsFilePath();

// Whether the desktop keyring may be asked (on by default; switched off where a
// keyring must not be touched, such as tests).
void SetKeyringAllowed(bool allowed);
bool KeyringAllowed();

} // namespace hv
