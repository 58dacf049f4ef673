#pragma once
// Failures inside the conversion engine.
#include <QString>

#include <exception>
#include <string>

class troviksoft_exception : public std::exception {
public:
    explicit troviksoft_exception(std::string message, bool copyHint = true)
        : m_message(std::move(message)), m_copyHint(copyHint) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    // True when the message box should tell how to copy the text.
    bool CopyHint() const { return m_copyHint; }
    // The text of the message box: what(), plus the copy hint when the flag is set.
    QString MessageBoxText() const;

private:
    std::string m_message;
    bool m_copyHint;
};

// Raised by the encoder's output handler when the user asked to stop.
class stop_by_user_exception : public troviksoft_exception {
public:
    stop_by_user_exception() : troviksoft_exception("stopped by user") {}
};
