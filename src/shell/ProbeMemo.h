#pragma once
// The container durations of the files probed in this run, so that a file is opened and
// analysed once: the input list probes it, the encoder's progress needs the same figure.
// An entry holds only while the file keeps its size and modification time.
// Thread-safe: the list probes on the window thread, conversions ask from workers.
#include <QString>

#include <cstdint>
#include <optional>

// `microseconds` as the demuxer reported it (negative or AV_NOPTS_VALUE when unknown).
void RememberProbedDuration(const QString& path, std::int64_t microseconds);
std::optional<std::int64_t> ProbedDuration(const QString& path);
