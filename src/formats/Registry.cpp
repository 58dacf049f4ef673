/*
 * Maps the backslash key paths the program uses onto groups of one native QSettings store file and
 * reads or writes integers there. OpenKey turns a path into a group through GroupOfKey and
 * positions a QSettings object inside it. CRegistry holds that object for the one direction chosen
 * at construction: UpdateValue reads through ReadNumber or writes through SetIfChanged, and the
 * destructor flushes a saving key.
 */
#include "formats/Registry.h"

#include "shell/Log.h"

#include <QFileInfo>
#include <QSettings>

#include <cstdint>

namespace settingsstore {
namespace {
const QString kOrganisation = QStringLiteral("Trovik Soft");
const QString kProduct = QStringLiteral("Trovik DVD Creator Pro");
} // namespace

QString ProductName() {
    return kProduct;
}

QString ProductKeyPath() {
    return QStringLiteral("Software\\") + kOrganisation + QLatin1Char('\\') + kProduct;
}

QString SettingsKeyPath() {
    return ProductKeyPath() + QStringLiteral("\\Settings");
}

QString DefaultStoreFile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProduct).fileName();
}

// Slashes become backslashes and trailing backslashes are dropped before the case-insensitive
// match; e.g. ProductKeyPath() + "/Settings/" gives group "Settings", and the product key itself
// gives the empty group.
bool GroupOfKey(const QString& keyPath, QString& group) {
    QString path = keyPath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    const QString root = ProductKeyPath();
    if (path.compare(root, Qt::CaseInsensitive) == 0) {
        group.clear();
        return true;
    }
    if (!path.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive))
        return false;
    group = path.mid(root.size() + 1);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !group.isEmpty();
}

std::unique_ptr<QSettings> OpenKey(const QString& storeFile, const QString& keyPath, bool create) {
    QString group;
    if (!GroupOfKey(keyPath, group))
        return nullptr;
    const QString file = storeFile.isEmpty() ? DefaultStoreFile() : storeFile;
    // Reading never creates the file: a missing store gives nullptr instead of an empty key.
    if (!create && !QFileInfo(file).isFile())
        return nullptr;
    auto settings = std::make_unique<QSettings>(file, QSettings::NativeFormat);
    if (create) {
        if (!settings->isWritable())
            return nullptr;
        // A nested group such as "a/b" needs no existing parent, because QSettings creates it on
        // the first write.
        if (!group.isEmpty())
            settings->beginGroup(group);
        return settings;
    }
    if (settings->status() != QSettings::NoError)
        return nullptr;
    // Reading enters the group one level at a time and fails at the first missing level, so an
    // absent key is told apart from an empty one.
    for (const QString& part : group.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!settings->childGroups().contains(part))
            return nullptr;
        settings->beginGroup(part);
    }
    return settings;
}

bool ReadNumber(const QVariant& value, int& number) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers keep their low 32 bits: 4294967295 becomes -1.
        number = static_cast<int>(static_cast<std::uint32_t>(value.toLongLong()));
        return true;
    case QMetaType::QString:
        break;
    default:
        return false;
    }
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    std::uint64_t v = 0;
    qsizetype digits = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i, ++digits) {
        v = v * 10 + std::uint64_t(text[i].unicode() - u'0');
        // More than 32 bits of digits fail, e.g. "4294967296"; checking after each digit also
        // keeps v from overflowing.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (digits == 0)
        return false;
    // Negation is done on unsigned 32-bit values: "-1" gives 0xFFFFFFFF, read as int -1.
    const std::uint32_t bits = negative ? std::uint32_t(0u - std::uint32_t(v)) : std::uint32_t(v);
    number = static_cast<int>(bits);
    return true;
}

void SetIfChanged(QSettings& key, const QString& name, const QVariant& value) {
    // Values are compared as text, so a stored "5" counts as equal to the number 5.
    if (!key.contains(name) || key.value(name).toString() != value.toString())
        key.setValue(name, value);
}

} // namespace settingsstore

CRegistry::CRegistry(const QString& subKey, const QString& storeFile, bool saving) : m_saving(saving) {
    WriteLog(L"CRegistry constructor");
    m_key = settingsstore::OpenKey(storeFile, subKey, saving);
}

CRegistry::~CRegistry() {
    // Only a saving key is written back; status is checked after sync so that a failed write is
    // logged.
    if (m_key && m_saving) {
        m_key->sync();
        if (m_key->status() != QSettings::NoError)
            WriteLog(L"CRegistry: could not write %s", m_key->fileName());
    }
}

bool CRegistry::IsOpen() const {
    WriteLog(L"CRegistry::IsOpen");
    return m_key != nullptr;
}

bool CRegistry::IsSaving() const {
    WriteLog(L"CRegistry::IsSaving");
    return m_saving;
}

bool CRegistry::UpdateValue(const QString& name, int& val) {
    WriteLog(L"CRegistry::UpdateValue( %s, DWORD& val )", name);
    bool ok = false;
    if (m_key) {
        if (m_saving) {
            settingsstore::SetIfChanged(*m_key, name, val);
            ok = true;
        } else if (m_key->contains(name)) {
            ok = settingsstore::ReadNumber(m_key->value(name), val);
        }
    }
    WriteLog(L"val = %d", val);
    return ok;
}
