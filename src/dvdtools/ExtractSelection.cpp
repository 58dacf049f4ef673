#include "dvdtools/ExtractSelection.h"

#include "shell/Log.h"

#include <algorithm>

namespace dvdtools {

int PartNumberOfName(const QString& name) {
    if (name.size() < 5)
        return 0;
    const QChar c = name.at(name.size() - 5);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

bool IsMainVideoSize(std::int64_t bytes) { return bytes / (1024 * 1024) > kMainVideoMinMiB; }

void AllMainDVDVideoFiles::Sort() {
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const MainDVDVideoFile& a, const MainDVDVideoFile& b) { return a.number < b.number; });
}

std::int64_t AllMainDVDVideoFiles::TotalBytes() const {
    std::int64_t total = 0;
    for (const MainDVDVideoFile& f : m_files)
        total += f.file.size;
    return total;
}

std::vector<int> AllMainDVDVideoFiles::TitleSets() const {
    std::vector<int> sets;
    for (const MainDVDVideoFile& f : m_files)
        sets.push_back(f.file.titleSet);
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    return sets;
}

AllMainDVDVideoFiles SelectMainDVDVideoFiles(disc::DvdSource& source) {
    AllMainDVDVideoFiles list;
    for (const disc::VideoTsFile& f : source.Files()) {
        if (f.kind != disc::VideoTsKind::Vob || !IsMainVideoSize(f.size))
            continue;
        WriteLog(L"Main video file: %s (%d MiB)", f.name, int(f.size / (1024 * 1024)));
        list.Add({f, PartNumberOfName(f.name)});
    }
    list.Sort();
    return list;
}

} // namespace dvdtools
