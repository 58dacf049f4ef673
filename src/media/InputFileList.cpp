/*
 * Keeps the Convert tab's file list as parallel lists of paths and probe records, with a selection
 * index and the four info texts, and reports problems through a MessageSink. AddFile rejects a
 * file by extension, then by missing video for container extensions, then by failing to open,
 * before probing and appending. These media questions share one cached analysis while the file's
 * size and modification time stay the same.
 */
#include "media/InputFileList.h"

#include "media/MediaProbe.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"

InputFileList::InputFileList(MessageSink& messages) : m_messages(messages) {}

bool InputFileList::AddFile(const QString& path) {
    WriteLog(L"AddFile(CString &sFile) -> Adding a file to the files list control: %s", path);
    if (!CheckVideoFileExtension(path)) {
        WriteLog(L"File is not a video file");
        m_messages.ShowMessage(NotSupportedFileMessage(path), MessageCaption::Application(), MessageIcon::None);
        return false;
    }
    // An audio-only file with a container extension is refused here.
    if (IsContainerExtension(path) && !HasVideoStream(path)) {
        WriteLog(L"No video stream in %s", path);
        m_messages.ShowMessage(NotSupportedFileMessage(path), MessageCaption::Application(), MessageIcon::None);
        return false;
    }
    WriteLog(L"OpenFile %s", path);
    if (!CanOpenMediaFile(path)) {
        WriteLog(L"Error opening file %s", path);
        m_messages.ShowMessage(QStringLiteral("Could not open file\n\n") + path, MessageCaption::Error(),
                               MessageIcon::Error);
        return false;
    }
    // Probe first, then append to both lists together, so they never differ in length.
    const VideoData data = InputFileInfo(path, &m_messages);
    WriteLog(L"Add file's name to m_ctrlFiles: %s", path);
    m_paths.append(path);
    m_records.append(data);
    return true;
}

void InputFileList::AddBrowsedFiles(const QStringList& paths) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonBrowseSource");
    for (const QString& path : paths)
        AddFile(path);
    // Count() - 1 is -1 on an empty list, which clears the selection; otherwise the last entry is
    // selected even if none of these paths was added.
    OnSelchangeFileslist(Count() - 1);
}

void InputFileList::OnDropFiles(const QStringList& paths) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnDropFiles");
    for (const QString& path : paths)
        AddFile(path);
    // Shows the last entry of the whole list, which is an earlier file when every dropped path
    // failed.
    if (!m_records.isEmpty())
        SetVideoDataInList(m_records.last());
}

bool InputFileList::OnButtonRemoveFile() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonRemoveFile");
    if (m_selection < 0 || m_selection >= Count())
        return false;
    m_paths.removeAt(m_selection);
    m_records.removeAt(m_selection);
    // Indices after the removed entry shift down, so no selection is kept rather than one pointing
    // at a different file.
    m_selection = -1;
    m_info = FileInfoTexts();
    return true;
}

void InputFileList::Clear() {
    m_paths.clear();
    m_records.clear();
    m_selection = -1;
    m_info = FileInfoTexts();
}

void InputFileList::OnSelchangeFileslist(int index) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnSelchangeFileslist");
    m_selection = index >= 0 && index < Count() ? index : -1;
    if (m_selection < 0)
        return;
    SetVideoDataInList(m_records.at(m_selection));
}

void InputFileList::SetVideoDataInList(const VideoData& data) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetVideoDataInList");
    m_info.codecName = data.codecName;
    m_info.frameRateText = data.frameRateText;
    m_info.durationText = data.durationText;
    m_info.audioBitRateText = data.audioBitRateText;
}

int InputFileList::GetTotalDuration() const { return ::GetTotalDuration(m_records); }
