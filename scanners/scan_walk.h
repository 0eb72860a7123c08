#pragma once
// What a scanner remembers during one walk over its location, and for that walk only: the
// approval list's state (asked about again after every change of the program's own), the
// folder names that path resolution reads from the registry, and the known-good verdicts by
// file. A scanner holds one from the start of its walk to its end; nothing survives to the next
// pass, so a change made between passes is always seen.

#include "platform/path_helpers.h"
#include "trust/approval_list.h"
#include "trust/known_good.h"

namespace kelvo {

struct ScanWalk {
  ApprovalListWalk list;
  FolderNamesWalk folder_names;
  KnownGoodWalk known_good;
};

}  // namespace kelvo
