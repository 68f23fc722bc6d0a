#pragma once
// Removing a folder that an earlier run left behind (a work or staging folder), only where it
// is a real folder of this user: never through a link, at its name or anywhere inside it.

#include <QString>

namespace hv {

// Removes the folder APath with all it holds when it is a folder, not a link to one, that this
// user owns. True when nothing is at APath afterwards (nothing there to begin with included).
// Otherwise false, and AWhy (where given) says why in the user's words: "it is a link, not a
// folder", "it is not a folder", "it is another user's folder", or the system's reason. What
// is not this user's folder is left as it is. Inside, links are removed as links, and the
// folder is walked through the folders it opened, never by names that could be swapped for
// links meanwhile.
bool RemoveOwnFolder(const QString &APath, QString *AWhy = nullptr);

} // namespace hv
