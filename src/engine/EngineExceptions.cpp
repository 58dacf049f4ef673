/*
 * Builds the message box text of an engine failure from what(), read as UTF-8.
 */
#include "engine/EngineExceptions.h"

QString troviksoft_exception::MessageBoxText() const {
    QString text = QString::fromUtf8(what());
    if (m_copyHint)
        text += QStringLiteral("\n\nTo copy this error message press Ctrl+C");
    return text;
}
