#pragma once
// The CDs' parts of a video the external encoder made as one file.
#include "platform/CancelToken.h"

#include <QString>

namespace cdburn {

// Cuts `whole` (an MPEG of `durationMs`) into `count` parts CdPartName(whole, n) beside it,
// at the first key frame after each CD's share of the playing time, the streams copied (no
// second encoding), so the parts join to the whole. The parts are registered as temporary
// files. A raised `cancel` stops the cut (the encoder's group is ended). False with `error` set when it failed (not when cancelled).
bool CutIntoCdParts(const QString& whole, int count, bool svcd, qint64 durationMs, const platform::CancelToken& cancel,
                    QString& error);

} // namespace cdburn
