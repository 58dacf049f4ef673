#pragma once
// The per-user settings store and its key-by-key access.
//
// The program keeps two keys:
//   "Software\Trovik Soft\Trovik DVD Creator Pro"           the output formats' choices
//   "Software\Trovik Soft\Trovik DVD Creator Pro\Settings"  the general settings
// Both live in the native QSettings store of organisation "Trovik Soft", application
// "Trovik DVD Creator Pro" (on Linux ~/.config/Trovik Soft/Trovik DVD Creator Pro.conf):
// the product key is the store's top level and each sub-key a group of the same name.
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace settingsstore {

// "Trovik DVD Creator Pro": the product name, also the caption of the message boxes.
QString ProductName();
// "Software\Trovik Soft\" + ProductName().
QString ProductKeyPath();
// ProductKeyPath() + "\Settings".
QString SettingsKeyPath();
// The file of this user's store.
QString DefaultStoreFile();

// The group inside the store for a key path; false for a path outside the product key.
bool GroupOfKey(const QString& keyPath, QString& group);

// Opens `keyPath` in the store file (`storeFile`; empty: DefaultStoreFile()).
// create false: only an existing, readable and well-formed key opens.
// create true: the key is created when missing; fails when the store cannot be written.
// Returns nullptr on failure, else settings positioned inside the key's group.
std::unique_ptr<QSettings> OpenKey(const QString& storeFile, const QString& keyPath, bool create);

// A stored 32-bit number: a number as it is, or a text read as an unsigned decimal number
// (leading blanks, digits, anything after them ignored; "-1" wraps as a 32-bit value does).
// False when the value holds no number.
bool ReadNumber(const QVariant& value, int& number);

// Stores `value` under `name` unless the key already holds it (as text), so that saving
// settings that did not change leaves the store file alone.
void SetIfChanged(QSettings& key, const QString& name, const QVariant& value);

} // namespace settingsstore

// Reads or writes the values of one key, in one direction chosen at construction.
class CRegistry {
public:
    // `storeFile` stands for the parent key: empty means this user's store.
    // Saving creates the key when missing; reading opens it only when it exists.
    CRegistry(const QString& subKey, const QString& storeFile, bool saving);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    bool IsOpen() const;
    bool IsSaving() const;

    // Saving: writes `val`. Reading: sets `val` from a stored number (or a text holding one)
    // and returns true; leaves it unchanged and returns false otherwise.
    bool UpdateValue(const QString& name, int& val);

private:
    std::unique_ptr<QSettings> m_key; // nullptr: the key could not be opened
    bool m_saving;
};
