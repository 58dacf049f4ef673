#pragma once
// Explains how to get MPEG-4 files: they are AVI files with an MPEG-4 codec.
#include "ui/skin/SkinDialog.h"

class QLabel;

class CMPEG4Dlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kLinkId = 1043;
    static const char* const kCodecPage;

    explicit CMPEG4Dlg(QWidget* parent = nullptr);
    QLabel* Link() const { return m_link; }

private:
    void OnInitDialog();
    QLabel* m_link = nullptr;
};
