// Filling a new archive with the table files of the data folder, and deleting an archive, with
// the program's safety rules: nothing of the data folder is changed by a copy, a failed copy
// leaves no half archive behind, and a deletion never reaches outside the archive's folder.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/archive_fs.h"

namespace store {

struct CopyReport {
  std::vector<std::string> copied;   // files copied whole, in the order they were copied
  std::vector<std::string> skipped;  // files another program held, so that they could not be read
  bool failed = false;               // a fault stopped the copy; the archive folder is gone again
  std::string failed_file;           // the file being copied at the fault (empty: the listing)
  std::string error;                 // the system's reason, in Russian
  bool folder_left = false;          // after a fault: the archive folder could not be removed
  // True when the order table's own file is among the copied ones.
  bool order_table_copied() const;
};

// Copies every file of `data_folder` that "*.DBF" matches (plain files, not hidden or system) into
// `archive_folder`, a folder just made for it and still empty, one after the other in the order of
// the listing, under the same names. A file held by another program is skipped and the copy goes
// on. Any other fault stops the copy: the files copied so far are deleted and the archive folder
// removed. With `durable` every copy is on the disk before the report is returned.
CopyReport copy_into_archive(const std::string& data_folder, const std::string& archive_folder,
                             bool durable);

// Called with each file's name just before it is copied, and with an empty name once the copy is
// over (tests).
using BeforeCopyHook = std::function<void(const std::string& name)>;
BeforeCopyHook set_before_copy_hook(BeforeCopyHook hook);

// Makes an unfinished archive folder (see is_unfinished_archive) in `data_folder` under a name not taken yet; `folder` receives its path.
fs::Result make_unfinished_archive(const std::string& data_folder, std::string* folder);
// Removes what a run that ended in the middle of making an archive left: the unfinished archive
// folders of `data_folder` with their plain files (links and what they lead to stay).
void remove_unfinished_archives(const std::string& data_folder);

struct DeleteReport {
  std::vector<std::string> deleted;
  std::vector<std::string> left;  // listed plain files that stayed (read-only, held, links...)
  bool folder_removed = false;
  bool missing = false;    // nothing of that name is there: nothing was deleted
  bool elsewhere = false;  // the folder is a link or resolves elsewhere: nothing was deleted
};

// Deletes the archive folder `archive_folder` (a folder's path, then the archive's name) when it
// really is where that path says: the real place of the folder that holds it followed by the
// archive's name. A folder that is a link or resolves anywhere else is left with all it holds.
// Otherwise every plain file that its listing shows (hidden and system files stay) is deleted when
// it really lies at that place followed by its own name, so that a folder swapped for a link in the
// middle leads nowhere else; then the folder is removed when it is empty. Reports nothing to the
// user.
DeleteReport delete_archive(const std::string& archive_folder);

}  // namespace store
