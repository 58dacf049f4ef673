// The second conversion engine as the window holds it: its objects, its compressor list,
// and the hand-over when the external encoder fails (the batch itself is in
// workflow/SecondEngineBatch, run by the conversion job on its worker).
#include "ui/MainWindowModel.h"

#include "shell/Log.h"
#include "workflow/ConversionJob.h"
#include "workflow/SecondEngineSettings.h"

// Hands the current conversion over to the second engine only when a conversion job is found
// running on the calling thread; called from anywhere else, it just logs.
void CTrovikVideoConverter1Dlg::FFMpegFailed() {
    WriteLog(L"CTrovikVideoConverter1Dlg::FFMpegFailed");
    if (ConversionJob* conversion = ConversionJob::RunningOnThisThread())
        conversion->ConvertWithSecondEngine();
    else
        WriteLog(L"CTrovikVideoConverter1Dlg::FFMpegFailed - no conversion is running");
}

bool CTrovikVideoConverter1Dlg::CreateObjects() {
    WriteLog(L"CTrovikVideoConverter1Dlg::CreateObjects");
    WriteLog(L"m_pIVideoFileIn.CreateInstance(__uuidof(VideoFile))");
    // A failed check shows an error and returns false before the object is made.
    if (!NctInputAvailable()) {
        WriteLog(L"Could not create control 1");
        m_prompt.ShowMessage(
            QStringLiteral("Could not create control 1. Reinstalling the program will fix this issue."),
            QString(), MessageIcon::Error);
        return false;
    }
    m_pIVideoFileIn = std::make_unique<videolib::VideoFile>();
    WriteLog(L"m_pIVideoFileOut.CreateInstance(__uuidof(VideoFile))");
    // If this second check fails, the input object made above stays in place while false is
    // returned and no output object is made.
    if (!NctOutputAvailable()) {
        WriteLog(L"Could not create control 2");
        m_prompt.ShowMessage(
            QStringLiteral("Could not create control 2. Reinstalling the program will fix this issue."),
            QString(), MessageIcon::Error);
        return false;
    }
    m_pIVideoFileOut = std::make_unique<videolib::VideoFile>();
    return true;
}

void CTrovikVideoConverter1Dlg::FillVideoCompressorNames() {
    WriteLog(L"CTrovikVideoConverter1Dlg::FillVideoCompressorNames");
    m_videoCompressorNames.clear();
    // Without an output object the list is left empty.
    if (!m_pIVideoFileOut)
        return;
    // Selecting each compressor to read its name moves the output object's selection, so the
    // current one is saved first and restored at the end.
    const int remembered = m_pIVideoFileOut->GetVideoCompressor();
    const int count = m_pIVideoFileOut->GetVideoCompressorCount();
    // Compressors are numbered from 1 to count. One whose selection fails adds no name, so a
    // name's list position need not match its number.
    for (int i = 1; i <= count; ++i)
        if (m_pIVideoFileOut->SelectVideoCompressor(i))
            m_videoCompressorNames << m_pIVideoFileOut->GetVideoCompressorName();
    m_pIVideoFileOut->SelectVideoCompressor(remembered);
}
