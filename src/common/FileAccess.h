// File-system operations the settings store and the folder checks need, one implementation per
// platform.
#pragma once

#include <optional>
#include <string>

namespace kestrel {

enum class FileState {
    Missing,  // nothing at the path
    Writable, // a regular file we may replace
    ReadOnly, // a regular file without write permission
    Unusable, // something else (a folder, a device) or not inspectable
};

FileState GetFileState(const std::string& path);

// True when anything has the name: a file, a folder, a link even when it leads nowhere.
bool PathEntryExists(const std::string& path);

// The whole content, or nothing when the file is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Why a file that is there cannot be read as a whole (a folder, a named pipe, a device, no read
// permission); nothing when it can, or when nothing has the name.
std::optional<std::string> UnreadableFileReason(const std::string& path);

// The final target of a symbolic link (the path itself when it is none or does not resolve), so
// that replacing a linked settings file keeps the link.
std::string ResolveSymlinks(const std::string& path);

// Writes a temporary file beside the target, flushes it to disk and renames it over the target.
// The target keeps its permission bits. False when any step fails; the target is then untouched.
bool ReplaceFileAtomically(const std::string& path, const std::string& content);

// Removes the temporary files ReplaceFileAtomically leaves beside `path` when a process is
// killed while writing (the name, ".partial-" and six letters or digits), once they are older than
// `minimumAgeSeconds`, so that a write still in progress in another process keeps its file.
void RemoveStaleTemporaries(const std::string& path, long minimumAgeSeconds);

// Outputs are written under their name plus this suffix and get their own name only when they
// are closed, so a killed run never leaves a file under its final name that looks finished.
inline constexpr char kPartialOutputSuffix[] = ".part";

// Creates an empty file at the path unless anything has that name (links included): true when
// this call made it. How two programs choosing output names at once never pick the same one.
// The file stays locked by this process until ReleaseClaimLock (or its end), so a later start
// tells a live run's partial file from a dead one's.
bool ClaimNewFile(const std::string& path);

// Drops this process's lock on a claimed file (written, renamed or removed by now).
void ReleaseClaimLock(const std::string& path);

// True when no process holds a lock on the file or folder at the path (nor can it be opened
// for one: then false).
bool TryLockUnheld(const std::string& path);

// Gives the file `from` the name `to` unless something has that name already; true when it did.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// True when a temporary file (name prefix "DA") can be created in the folder and deleted again.
bool CanCreateFileIn(const std::string& folder);

bool FolderExists(const std::string& path);

// A name a user gave, made so that nothing can read it as a URL or as one of the engine's own
// stream names ("unicode:", "opendvd:"): a relative name whose first part holds a ':' gets "./"
// in front. Every input, output folder and picture a user names goes through it.
std::string LiteralFilePath(const std::string& path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Copies a file without overwriting: false when the target exists or the copy fails. The
// target never appears half written.
bool CopyFileNew(const std::string& from, const std::string& to);

} // namespace kestrel
