// The machine description written at start-up, from Linux's own sources.
#include "platform/Volumes.h"
#include "shell/Log.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <map>

namespace {

// Whatever SetDisplayInfo last stored; LogDisplay prints it, so it must be set before
// LogSystemInfo runs to show real values.
DisplayInfo g_display;

// Empty when the file cannot be opened, so the parsers simply find no pairs.
QString ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// "key: value" or "key=value" pairs of a /proc or /etc file (first occurrence wins).
std::map<QString, QString> ReadPairs(const QString& path, QChar separator) {
    std::map<QString, QString> pairs;
    const QStringList lines = ReadFile(path).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(separator);
        // Skips lines without the separator (-1) and lines whose key would be empty (separator at
        // 0).
        if (at <= 0)
            continue;
        QString value = line.mid(at + 1).trimmed();
        // Drops one pair of surrounding quotes, as os-release writes them: NAME="Some Linux 1"
        // gives Some Linux 1. A lone quote is kept.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // emplace leaves an existing key alone. /proc/cpuinfo repeats its keys for each processor,
        // so the first processor's values are kept.
        pairs.emplace(line.left(at).trimmed(), value);
    }
    return pairs;
}

qint64 MemInfoMB(const std::map<QString, QString>& mem, const char* key) {
    auto it = mem.find(QLatin1String(key));
    if (it == mem.end())
        return 0;
    // "16318748 kB" gives "16318748", which shifted right by 10 gives 15936 MB. A missing key or
    // an unreadable number gives 0.
    return it->second.section(QLatin1Char(' '), 0, 0).toLongLong() >> 10; // kB -> MB
}

void LogOs() {
    WriteLog(L"--- OS Version Info ---");
    auto release = ReadPairs(QStringLiteral("/etc/os-release"), QLatin1Char('='));
    // operator[] yields an empty value for a missing key, so Qt's product name is used instead.
    QString name = release[QStringLiteral("PRETTY_NAME")];
    if (name.isEmpty())
        name = QSysInfo::prettyProductName();
    WriteLog(L"\tOperating system: %s", name);
    WriteLog(L"\tBuild: %s", QSysInfo::kernelVersion());
    WriteLog(L"\tService pack: %s", QString());
}

void LogProcessor() {
    WriteLog(L"--- Processor info ---");
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        WriteLog(L"\tArchitecture: x64 (AMD or Intel)");
    else if (arch == QLatin1String("i386"))
        WriteLog(L"\tArchitecture: x86");
    else if (!arch.isEmpty())
        WriteLog(L"\tArchitecture: %s", arch);
    else
        WriteLog(L"\tArchitecture: Unknown architecture.");
    WriteLog(L"\tNumber of processors: %d", QThread::idealThreadCount());
    WriteLog(L"\tOEM ID: %u", 0u); // Linux has no OEM identifier
    auto cpu = ReadPairs(QStringLiteral("/proc/cpuinfo"), QLatin1Char(':'));
    if (!cpu[QStringLiteral("model name")].isEmpty())
        WriteLog(L"\tModel: %s", cpu[QStringLiteral("model name")]);
    const QString mhz = cpu[QStringLiteral("cpu MHz")];
    // Without a "cpu MHz" line, the system text for ENOENT is logged in place of a speed.
    if (mhz.isEmpty())
        WriteLog(L"\t%s", GetSystemErrorText(ENOENT));
    else
        WriteLog(L"\tProccessor speed: %d MHz", static_cast<int>(mhz.toDouble()));
}

void LogDisplay() {
    WriteLog(L"--- Display info ---");
    const DisplayInfo& d = g_display;
    WriteLog(L"\tNumber of monitors: %d", d.monitors);
    WriteLog(L"\tScreen resolution: %dx%d", d.width, d.height);
    WriteLog(L"\tVirtual resolution: %dx%d", d.virtualWidth, d.virtualHeight);
    WriteLog(L"\tBits per pixel: %d", d.depth);
}

void LogMemory() {
    WriteLog(L"--- Memory info ---");
    auto mem = ReadPairs(QStringLiteral("/proc/meminfo"), QLatin1Char(':'));
    const qint64 total = MemInfoMB(mem, "MemTotal");
    const qint64 avail = MemInfoMB(mem, "MemAvailable");
    const qint64 swapTotal = MemInfoMB(mem, "SwapTotal");
    const qint64 swapFree = MemInfoMB(mem, "SwapFree");
    // The share in use: 16000 MB total and 4000 available gives 100 - 25 = 75. A total of 0 logs 0
    // instead of dividing by zero.
    WriteLog(L"\tMemory Load: %d %%", total > 0 ? int(100 - avail * 100 / total) : 0);
    WriteLog(L"\tTotal Physical Memory: %I64d MB", total);
    WriteLog(L"\tAvailable Pysical Memory: %I64d MB", avail);
    // Physical memory and swap added together; the free figure below adds available memory and
    // free swap the same way.
    WriteLog(L"\tTotal Virtual Memory: %I64d MB", total + swapTotal);
    WriteLog(L"\tAvailable Extended Virtual: %I64d MB", qint64(0));
    WriteLog(L"\tAvailable Virt Memory: %I64d MB", avail + swapFree);
    WriteLog(L"\tTotal Page File: %I64d MB", swapTotal);
    WriteLog(L"\tAvailable Page File: %I64d MB", swapFree);
    for (const VolumeInfo& v : ListLocalVolumes()) {
        // Bytes become MB by integer division, rounding down.
        WriteLog(L"\tDrive %s - %s; Available %I64d MB", v.root, v.removable ? L"Removable" : L"Fixed",
                 v.bytesAvailable / 1024 / 1024);
    }
}

} // namespace

void SetDisplayInfo(const DisplayInfo& info) {
    g_display = info;
}

// The log sections appear in this order.
void LogSystemInfo() {
    LogOs();
    LogProcessor();
    LogDisplay();
    LogMemory();
}
