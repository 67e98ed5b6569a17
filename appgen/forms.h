#pragma once
// The two application forms. Each writes its answers, with their questions, to
// its own file in the current directory as they are typed, then thanks the
// applicant and says what to do with the file. Both begin and end with the
// palette black and the VGA's own font loaded.

namespace appgen {

void ArtistForm();  // kvrn_an.APP
void DistroForm();  // kvrn_ds.APP
// A form of this run lost answers (a write that failed, a file removed from
// outside): they are not all in a file of its name.
bool AnyFormFailed();

}  // namespace appgen
