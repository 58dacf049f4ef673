#include "engine/ConvertTaskList.h"

#include "engine/ConversionHost.h"
#include "engine/EngineExceptions.h"
#include "shell/Log.h"

#include <algorithm>

namespace {
void ShowError(const QString& text) {
    WriteLog(L"ConvertTaskList::operator() - error: %s", text);
    try {
        if (ConversionHost* host = GetConversionHost())
            host->ShowEngineError(text);
    } catch (...) {
        WriteLog(L"Unknown Error in ConvertTaskList::operator()");
    }
}
} // namespace

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 EncodingParametersSource& format, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    Build(inputs, outputs, format.GetEncodingParameters(), cancel);
}

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 const EncodingParameters& parameters, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    Build(inputs, outputs, parameters, cancel);
}

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 const QList<TitleEncoding>& encodings, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    WriteLog(L"ConvertTaskList constructor");
    m_cancel = cancel;
    const qsizetype count = std::min({inputs.size(), outputs.size(), encodings.size()});
    if (count < inputs.size())
        WriteLog(L"ConvertTaskList - %d inputs but only %d outputs and encodings", inputs.size(), count);
    m_tasks.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        m_tasks.emplace_back(GetReceiver(), inputs[i], outputs[i], encodings[i], cancel);
}

void ConvertTaskList::Build(const QStringList& inputs, const QStringList& outputs,
                            const EncodingParameters& parameters, const platform::CancelToken* cancel) {
    WriteLog(L"ConvertTaskList constructor");
    m_cancel = cancel;
    if (outputs.size() < inputs.size())
        WriteLog(L"ConvertTaskList - %d inputs but only %d outputs", inputs.size(), outputs.size());
    const qsizetype count = qMin(inputs.size(), outputs.size());
    m_tasks.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        m_tasks.emplace_back(GetReceiver(), inputs[i], outputs[i], parameters, cancel);
}

void ConvertTaskList::operator()() {
    WriteLog(L"ConvertTaskList::operator()");
    m_takenOverAt = -1;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        ConvertFileTask& task = m_tasks[i];
        if (m_cancel && m_cancel->IsCancelled())
            break;
        try {
            if (task() == ConvertFileTask::Outcome::ListTakenOver) {
                m_takenOverAt = int(i);
                WriteLog(L"ConvertTaskList::operator() - the second engine converted the list");
                break;
            }
        } catch (const stop_by_user_exception&) {
            WriteLog(L"ConvertTaskList::operator() - stopped by user");
            break;
        } catch (const troviksoft_exception& e) {
            ShowError(e.MessageBoxText());
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        } catch (...) {
            WriteLog(L"Unknown Error in ConvertTaskList::operator()");
        }
    }
    try {
        Ping(list_finished);
    } catch (...) {
        WriteLog(L"Unknown Error in ConvertTaskList::operator()");
    }
}
