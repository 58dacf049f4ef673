#pragma once
// The disc jobs that follow a conversion to a disc format, as the program's window and the
// command line install them on the model: the CD burn for VCD and SVCD.
class CTrovikVideoConverter1Dlg;

void InstallDiscJobs(CTrovikVideoConverter1Dlg& model);
