#pragma once
// The small rules of a VCD/SVCD burn over one or more CDs: which file each CD takes, what
// the prompts and status lines say for CD n of a count, where the progress bar stands, and
// the end message. Pure functions; CdBurnJob puts them together.
#include <QString>
#include <QStringList>

namespace cdburn {

// The file CD `n` (1-based) of `count` burns, from the first converted file. With several
// CDs the character five places before the end ("0_1.mpg": the "1") carries the CD number;
// from 10 on the number after the last underscore is replaced whole. `appendMpg` (the
// external encoder made the file) adds ".mpg" to a name that does not already end so.
QString CdFileName(const QString& firstFile, int n, int count, bool appendMpg);

// The name a converted file of a split carries for CD n: "<folder>/<base>_<n>.mpg" for a
// file "<folder>/<base>.mpg" that is not numbered yet (made whole by the encoder).
QString CdPartName(const QString& wholeFile, int n);
// True when `file` is already the numbered part of a split ("…_<digits>.mpg").
bool IsCdPartName(const QString& file);

// The base name of CD n's disc image: the input's name without folder and extension, with
// "_<n>" for several CDs ("clip", "clip_2"); "VideoCD" when the input has no usable name.
QString CdImageBaseName(const QString& input, int n, int count);

// Texts for CD n of `count`: the forms without a number when count is 1.
QString InsertEmptyCdPrompt(int n, int count); // "Please insert empty CD #%d to burn."
QString InsertBlankCdPrompt(int n, int count); // "Please insert blank CD #%d and press OK!"
QString NotBlankCdPrompt(int n, int count);    // "The CD inserted is not blank. ..."
QString AnalyzingStatus(int n, int count);     // "Analyzing file #%d..."
QString BurningStatus(int n, int count);       // "Burning CD #%d..."
QString FinalizingStatus(int n, int count);    // "Finalizing CD #%d..."

// Where the job's own 0..100 stands for CD n of `count`: each CD's share splits
// into analysis (20 %), writing (70 %) and closing (10 %).
enum class CdPhase { Scan, Write, Finalize, Done };
double CdBandValue(int n, int count, CdPhase phase, double percent = 0);

// "%s Completed: %0.2lf%%" with the prefix and the value.
QString CompletedStatus(const QString& prefix, double value);

// The end of a CD job that was not cancelled: "CD created successfully!" (count 1) or
// "CDs created successfully!", "CD has been burnt with errors!" or "CDs have been burnt
// with errors!"; then, after a blank line, the failures and the image files made.
QString CdFinishMessage(int count, const QStringList& failures, const QStringList& imageFiles);

} // namespace cdburn
