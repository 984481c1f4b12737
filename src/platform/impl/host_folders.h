// The host's per-user folders, as the known-folder stand-ins and the local store find them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// $HOME when absolute, else the password database's home.
std::optional<std::string> host_home_folder();
// The XDG folder in `variable` when it is absolute (the base-directory rules ignore a relative
// one), else the home folder followed by `below_home`.
std::optional<std::string> host_xdg_folder(const char* variable, const char* below_home);
// $XDG_DATA_HOME, else ~/.local/share.
std::optional<std::string> host_data_home();

// Where the platform keeps access lists, the host keeps an owner and mode bits. A folder is
// private when it is a folder (not a link), the running user owns it and nobody else has any
// access to it.
bool host_folder_is_private(const std::string& path);
// Narrows a folder of the running user's own to that user alone (0700); false, with errno set
// and nothing changed, for a link, a non-folder or a folder of another owner.
bool host_folder_make_private(const std::string& path);
// The mode a new file or folder gets: the owner's alone inside a private folder, as access
// lists are inherited there, else what the umask leaves of every access.
mode_t host_new_entry_mode(const std::string& path, bool folder);
// Puts a folder's entries on the disk (after a rename in it, the file at `path`); best effort.
void host_sync_folder_of(const std::string& path);
// Opens a regular file without ever waiting on it: a FIFO, socket or device (which would block
// the open or the first read until a peer acts) is refused with EACCES, as is what ENXIO reports.
// The descriptor, blocking again, or -1 with errno set.
int host_open_regular(const std::string& path, int flags, mode_t mode);
