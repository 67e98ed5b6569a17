#pragma once
// Opening an application file for a new form. The file is locked against every
// other run from the moment it is opened until the form closes it, so two
// applicants in one folder never write into the same file; an earlier
// application in it is kept in the backup file before it is emptied.
//
// The folder may be one that others can write to (/tmp): neither name is
// followed through a symbolic link, only plain files are used, and a file
// there that belongs to another user is left alone, so no one can point the
// form at a file of the applicant's or be handed the applicant's answers.
#include <cstddef>
#include <string>

#include "display/textfile.h"

namespace appgen {

// Why a form cannot start: the file concerned and the reason, as shown on the
// fault screen.
struct StartFault {
  std::string file;
  std::string reason;
  const char* consequence;
};

// The file, empty, locked and open as a text stream; null with `fault` set
// when it cannot be had. Nothing is emptied or replaced unless the lock is held
// and the backup is complete. A file longer than `mostBytes`, more than any
// application holds, is no application: it is neither read nor copied, and
// kept as it is.
dos::File* StartApplicationFile(const char* name, const char* backupName, std::size_t mostBytes,
                                StartFault& fault);
// The form holds every answer on disk: its file is an application. Until
// then a file this run started is none, and starting its form again in the
// same run leaves a backup this run made as it is (the applicant's earlier
// application) instead of replacing it with a form cut short.
void ApplicationFileFinished(const char* name);

}  // namespace appgen
