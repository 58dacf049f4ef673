#pragma once
// One page of the "Output file format settings" sheet. A page edits a copy of its settings
// and hands them over only when the sheet is confirmed, so Cancel leaves everything as it
// was. The FFmpeg pages (one per output format) and the pages of the in-process engine
// derive from it.
#include <QWidget>

class CSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // The tab title ("AVI", "MPEG", ...).
    virtual QString Title() const = 0;
    // The sheet was confirmed with OK: store the page's choices into their owner.
    virtual void ApplyChanges() = 0;
};
