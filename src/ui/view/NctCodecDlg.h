#pragma once
// "Configure Codec" of the second engine's AVI page: the chosen compressor's own options,
// its average bit rate (or its constant quality) and the distance between key frames.
#include "formats/AppSettings.h"
#include "ui/skin/SkinDialog.h"

class QSpinBox;

class CNctCodecDlg : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    CNctCodecDlg(const QString& compressorName, const AppSettings::AviCodecOptions& options,
                 QWidget* parent = nullptr);

    // The options as the dialog shows them.
    AppSettings::AviCodecOptions Options() const;
    QSpinBox* BitRate() const { return m_bitRate; }
    QSpinBox* KeyFrames() const { return m_keyFrames; }

private:
    QSpinBox* m_bitRate = nullptr;
    QSpinBox* m_keyFrames = nullptr;
};
