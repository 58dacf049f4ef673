#pragma once
// The window's progress bar, drawn from an empty and a filled picture; it mirrors its
// progress on the program's taskbar entry.
#include "ui/skin/TaskbarProgress.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class CTrovikProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CTrovikProgressBar(QWidget* parent = nullptr);
    // Takes the taskbar progress to drive (tests, other buses).
    CTrovikProgressBar(std::unique_ptr<Win7TaskbarProgress> taskbar, QWidget* parent = nullptr);
    ~CTrovikProgressBar() override;

    // Shows value out of range (the value is kept within 0..range).
    void SetPos(int value, int range = 100);
    // Empties the bar and clears the taskbar progress.
    void Reset();

    // A short text drawn on the bar, right-aligned (which file, the time left); empty: none.
    void SetDetail(const QString& text);
    QString Detail() const { return m_detail; }

    int GetPos() const { return m_value; }
    int GetRange() const { return m_range; }
    int FillWidth() const { return m_fillWidth; }
    Win7TaskbarProgress& Taskbar() { return *m_taskbar; }

    QSize sizeHint() const override { return QSize(600, 18); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateFill();

    std::unique_ptr<Win7TaskbarProgress> m_taskbar;
    int m_value = 0;
    int m_range = 100;
    int m_fillWidth = 0;
    QPixmap m_empty, m_full;
    QString m_detail;
};
