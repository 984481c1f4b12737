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
// private when it is a folder (a link's target counts), the running user owns it and nobody else
// has any access to it.
bool host_folder_is_private(const std::string& path);
// Narrows a folder of the running user's own to that user alone (0700); false, with errno set
// and nothing changed, for a non-folder, a folder of another owner, or a link that is not the
// user's own or leads to a folder that is not theirs or that others may write.
bool host_folder_make_private(const std::string& path);
// Makes a folder that only the running user may reach (0700, which no umask widens); an existing
// folder (or link to one) is left as it is. False, with errno set, when neither.
bool host_make_private_folder(const std::string& path);
// The mode a new file or folder gets: the owner's alone inside a private folder, as access
// lists are inherited there, else what the umask leaves of every access.
mode_t host_new_entry_mode(const std::string& path, bool folder);
// Puts a folder's entries on the disk (after a rename in it, the file at `path`); best effort.
void host_sync_folder_of(const std::string& path);
// Opens a regular file without ever waiting on it: a FIFO, socket or device (which would block
// the open or the first read until a peer acts) is refused with EACCES, as is what ENXIO reports.
// The descriptor, blocking again, or -1 with errno set.
int host_open_regular(const std::string& path, int flags, mode_t mode);
// Takes the advisory lock of a file this program has just made and is writing (waiting out a
// start's clean-up that looks at it that moment); false when it cannot be had.
bool host_lock_new_file(int fd);
// Puts a file being written on the disk: fsync, with the test seam's hold before it.
bool host_sync_file(int fd);
// Whether a writer holds the advisory lock of the plain file of that name in the folder (a write in
// progress keeps its temporary locked until its rename). Nothing is waited for, and only a plain
// file, not followed through a link, is opened.
bool host_file_is_held(int folder_fd, const char* name);
